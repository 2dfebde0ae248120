#pragma once
// The entry point of the PDF module (render/label_pdf_module.cpp), which
// the label programs open only when a label first goes to a printer that
// takes PDF: cairo and the font libraries linked in would slow every start
// of the program.
#include <stddef.h>  // NOLINT(modernize-deprecated-headers): a C interface

#ifdef __cplusplus
extern "C" {
#endif

// Receives the PDF in pieces.
typedef void (*tagsmith_pdf_sink)(void* context, const char* data, size_t size);

// Draws the printer stream as a PDF of the label's own page size and hands
// it to sink. Returns 0, or non-zero with the reason in error (always
// terminated, cut to error_size). Never throws.
int tagsmith_render_label_pdf(const char* stream, size_t stream_size, tagsmith_pdf_sink sink,
                              void* context, char* error, size_t error_size);

#ifdef __cplusplus
}
#endif
