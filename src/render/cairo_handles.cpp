/*
 * Backs the picture writers with an output collector, a status check and a size limit, the last
 * two reporting through RenderError.
 */
#include "render/cairo_handles.hpp"

#include <cstdio>
#include <string>

#include "render/output.hpp"

namespace render {

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  // Appends by length, because the output may hold zero bytes.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) throw RenderError(cairo_status_to_string(status));
}

void check_picture_size(double width, double height, double dpi) {
  // Both limits count: 8000 x 8000 is refused for its 64 million pixels though each side fits.
  // Written as a test for what fits, it also refuses a NaN.
  if (width * height <= kMaxPicturePixels && width <= kMaxPixels && height <= kMaxPixels) return;
  char text[200];
  std::snprintf(text, sizeof text,
                "the picture would be %.0f x %.0f pixels at %g dpi, more than a PNG may have "
                "(%.0f pixels, %d a side); give a lower --dpi",
                width, height, dpi, kMaxPicturePixels, kMaxPixels);
  throw RenderError(text);
}

}  // namespace render
