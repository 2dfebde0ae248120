/*
 * Exposes label drawing to C callers: the C structs are checked, copied into a tagsmith::Label,
 * drawn as a PDF or as printer language, and the finished bytes are handed to the caller's sink.
 * Both entry points return 0 on success, or 1 with a reason in the error buffer.
 */
#include "picture_module/label_pdf_module.h"

#include <cstring>
#include <exception>
#include <string>

#include "label/label_model.hpp"
#include "raster/languages.hpp"
#include "raster/printed_pages.hpp"
#include "render/label_page.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"

namespace {

void tell(char* error, size_t size, const char* why) {
  if (error == nullptr || size == 0) return;
  // strncpy leaves the end open when it cuts the text, hence the terminator below: with size 8,
  // "no label or no sink" becomes "no labe" and a NUL.
  std::strncpy(error, why, size - 1);
  error[size - 1] = '\0';
}

// A null pointer gives an empty string whatever the size; otherwise the size alone sets the
// length, so NUL bytes are kept.
std::string piece(const char* data, size_t size) {
  return data == nullptr ? std::string() : std::string(data, size);
}

tagsmith::LabelLines lines_of(const tagsmith_label_line (&lines)[5]) {
  tagsmith::LabelLines out;
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k] = tagsmith::typed_line(piece(lines[k].text, lines[k].text_size),
                                  piece(lines[k].bytes, lines[k].bytes_size));
  }
  return out;
}

tagsmith::Label label_of(const tagsmith_label& in) {
  tagsmith::Label label;
  label.from = lines_of(in.from);
  label.to = lines_of(in.to);
  label.width = in.width;
  const unsigned char* g = in.glyphs;
  // Filled by position: the C array's order must match the order of GlyphSet's members.
  label.glyphs = {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8]};
  return label;
}

// Why a label cannot be drawn, if it cannot.
const char* refused(const tagsmith_label* label, tagsmith_pdf_sink sink, std::string& why) {
  if (sink == nullptr || label == nullptr) return "no label or no sink";
  // Two columns are held back for the borders: the widest label allowed gives a page of exactly
  // kMaxColumns.
  if (label->width < 1 || label->width > render::kMaxColumns - 2) {
    why = "the label is " + std::to_string(label->width) +
          " columns wide; tagsmith draws labels 1 to " + std::to_string(render::kMaxColumns - 2) +
          " columns wide";
    return why.c_str();
  }
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tagsmith_render_label_pdf(
    const tagsmith_label* label, tagsmith_pdf_sink sink, void* context, char* error,
    size_t error_size) {
  std::string why;
  if (const char* no = refused(label, sink, why)) {
    tell(error, error_size, no);
    return 1;
  }
  // Nothing may cross the C boundary: every failure becomes a reason.
  try {
    const std::string pdf = render::label_pdf(label_of(*label));
    // The sink runs only once the PDF is complete. The bytes die with this call, so the sink must
    // copy what it wants to keep.
    sink(context, pdf.data(), pdf.size());
    return 0;
  } catch (const std::exception& e) {
    tell(error, error_size, e.what());
  } catch (...) {
    tell(error, error_size, "an unknown failure while drawing the label");
  }
  return 1;
}

extern "C" __attribute__((visibility("default"))) int tagsmith_render_label_raster(
    const tagsmith_label* label, int language, int dpi, tagsmith_pdf_sink sink, void* context,
    char* error, size_t error_size) {
  std::string why;
  if (const char* no = refused(label, sink, why)) {
    tell(error, error_size, no);
    return 1;
  }
  // Checked before the cast below, which carries the number over unchanged: both language
  // enumerations must be numbered alike.
  if (language < TAGSMITH_LANGUAGE_ZPL || language > TAGSMITH_LANGUAGE_TSPL ||
      !raster::is_head_dpi(dpi)) {
    tell(error, error_size, "no such printer language or resolution");
    return 1;
  }
  try {
    const std::string out = raster::pages_in_language({render::label_page(label_of(*label))},
                                                      static_cast<raster::Language>(language), dpi);
    sink(context, out.data(), out.size());
    return 0;
  } catch (const std::exception& e) {
    tell(error, error_size, e.what());
  } catch (...) {
    tell(error, error_size, "an unknown failure while drawing the label");
  }
  return 1;
}
