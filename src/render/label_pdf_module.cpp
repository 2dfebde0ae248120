#include "print/cups/label_pdf_module.h"

#include <cstring>
#include <exception>
#include <string>

#include "label/label_model.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"

namespace {

void tell(char* error, size_t size, const char* why) {
  if (error == nullptr || size == 0) return;
  std::strncpy(error, why, size - 1);
  error[size - 1] = '\0';
}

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
  label.glyphs = {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8]};
  return label;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tagsmith_render_label_pdf(
    const tagsmith_label* label, tagsmith_pdf_sink sink, void* context, char* error,
    size_t error_size) {
  if (sink == nullptr || label == nullptr) {
    tell(error, error_size, "no label or no sink");
    return 1;
  }
  if (label->width < 1 || label->width > render::kMaxColumns - 2) {
    const std::string why = "the label is " + std::to_string(label->width) +
                            " columns wide; tagsmith draws labels 1 to " +
                            std::to_string(render::kMaxColumns - 2) + " columns wide";
    tell(error, error_size, why.c_str());
    return 1;
  }
  // Nothing may cross the C boundary: every failure becomes a reason.
  try {
    const std::string pdf = render::label_pdf(label_of(*label));
    sink(context, pdf.data(), pdf.size());
    return 0;
  } catch (const std::exception& e) {
    tell(error, error_size, e.what());
  } catch (...) {
    tell(error, error_size, "an unknown failure while drawing the label");
  }
  return 1;
}
