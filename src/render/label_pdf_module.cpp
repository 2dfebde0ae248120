#include "print/cups/label_pdf_module.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "raster/languages.hpp"
#include "raster/printed_pages.hpp"
#include "render/output.hpp"

namespace {

void tell(char* error, size_t size, const char* why) {
  if (error == nullptr || size == 0) return;
  std::strncpy(error, why, size - 1);
  error[size - 1] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tagsmith_render_label_pdf(
    const char* stream, size_t stream_size, tagsmith_pdf_sink sink, void* context, char* error,
    size_t error_size) {
  if (sink == nullptr || (stream == nullptr && stream_size != 0)) {
    tell(error, error_size, "no stream or no sink");
    return 1;
  }
  // Nothing may cross the C boundary: every failure becomes a reason.
  try {
    const std::string pdf = render::label_pdf(std::string_view(stream, stream_size));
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
    const char* stream, size_t stream_size, int language, int dpi, tagsmith_pdf_sink sink,
    void* context, char* error, size_t error_size) {
  if (sink == nullptr || (stream == nullptr && stream_size != 0)) {
    tell(error, error_size, "no stream or no sink");
    return 1;
  }
  if (language < TAGSMITH_LANGUAGE_ZPL || language > TAGSMITH_LANGUAGE_TSPL ||
      !raster::is_head_dpi(dpi)) {
    tell(error, error_size, "no such printer language or resolution");
    return 1;
  }
  try {
    const std::string out = raster::stream_in_language(
        std::string_view(stream, stream_size), static_cast<raster::Language>(language), dpi);
    sink(context, out.data(), out.size());
    return 0;
  } catch (const std::exception& e) {
    tell(error, error_size, e.what());
  } catch (...) {
    tell(error, error_size, "an unknown failure while drawing the label");
  }
  return 1;
}
