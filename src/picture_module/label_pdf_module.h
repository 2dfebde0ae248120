#pragma once
// The entry points of the PDF module (render/label_pdf_module.cpp), which
// the label programs open only when a label first goes to a printer that
// takes PDF or a label printer's language: cairo and the font libraries
// linked in would slow every start of the program. The label crosses as
// its model (label/label_model.hpp).
#include <stddef.h>  // NOLINT(modernize-deprecated-headers): a C interface

#ifdef __cplusplus
extern "C" {
#endif

// Receives the PDF in pieces.
typedef void (*tagsmith_pdf_sink)(void* context, const char* data, size_t size);

// A line as typed (UTF-8) and as the printer's code page 437 bytes.
struct tagsmith_label_line {
  const char* text;
  size_t text_size;
  const char* bytes;
  size_t bytes_size;
};

struct tagsmith_label {
  struct tagsmith_label_line from[5];
  struct tagsmith_label_line to[5];
  int width;
  // top left, horizontal, top right, vertical, bottom left, bottom right,
  // divider left, divider right, divider fill
  unsigned char glyphs[9];
};

// Draws the label as a PDF of its own page size and hands it to sink.
// Returns 0, or non-zero with the reason in error (always terminated, cut
// to error_size). Never throws.
int tagsmith_render_label_pdf(const struct tagsmith_label* label, tagsmith_pdf_sink sink,
                              void* context, char* error, size_t error_size);

// The label printer languages, as tagsmith_render_label_raster takes them.
enum { TAGSMITH_LANGUAGE_ZPL = 0, TAGSMITH_LANGUAGE_EPL = 1, TAGSMITH_LANGUAGE_TSPL = 2 };

// Draws the label as one label of a thermal printer's language at `dpi`
// (203, 300 or 600), one bit a dot, and hands the printer's bytes to sink.
// Returns as tagsmith_render_label_pdf does.
int tagsmith_render_label_raster(const struct tagsmith_label* label, int language, int dpi,
                                 tagsmith_pdf_sink sink, void* context, char* error,
                                 size_t error_size);

#ifdef __cplusplus
}
#endif
