/*
 * Each function makes a cairo surface, hands the caller's callback a context on it, and collects
 * the encoded bytes in a string through append_to_string. The PDF and SVG surfaces write to that
 * string as they go and must be finished before it is complete. The PNG is painted in memory and
 * encoded in one go at the end.
 */
#include "render/surfaces.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>

#include "render/cairo_handles.hpp"
#include "render/output.hpp"
#include "render/units.hpp"

namespace render {

std::string pdf_document(int pages, const std::function<Size(int)>& size_of,
                         const std::function<void(cairo_t*, int)>& draw) {
  std::string out;
  // Cairo wants a size at creation, so size_of(0) is asked even when pages is 0; the loop then
  // sets each page's own.
  const Size first = size_of(0);
  Surface surface(
      cairo_pdf_surface_create_for_stream(append_to_string, &out, first.width, first.height));
  check(cairo_surface_status(surface.get()));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tagsmith");
  Context cr(cairo_create(surface.get()));
  for (int page = 0; page < pages; ++page) {
    const Size size = size_of(page);
    cairo_pdf_surface_set_size(surface.get(), size.width, size.height);
    cairo_save(cr.get());
    draw(cr.get(), page);
    cairo_restore(cr.get());
    cairo_show_page(cr.get());
  }
  // A cairo context keeps its first error, so one check after the loop covers the drawing of every
  // page.
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return out;
}

std::string png_picture(Size size, double dpi, const std::function<void(cairo_t*)>& draw) {
  // Written as a negation so that NaN is refused too.
  if (!(dpi >= 1 && dpi <= 2400)) throw RenderError("the resolution must be 1 to 2400 dpi");
  const double scale = dpi / kPointsPerInch;
  // Rounds a part pixel up, less a sliver for floating-point error: 100.2 gives 101, but
  // 150.0000000001 gives 150 rather than 151.
  const double width = std::ceil(size.width * scale - 1e-6);
  const double height = std::ceil(size.height * scale - 1e-6);
  check_picture_size(width, height, dpi);
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                             static_cast<int>(height)));
  check(cairo_surface_status(surface.get()));
  Context cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  draw(cr.get());
  check(cairo_status(cr.get()));
  cr.reset();
  std::string out;
  check(cairo_surface_write_to_png_stream(surface.get(), append_to_string, &out));
  return out;
}

std::string svg_picture(Size size, const std::function<void(cairo_t*)>& draw) {
  std::string out;
  Surface surface(
      cairo_svg_surface_create_for_stream(append_to_string, &out, size.width, size.height));
  check(cairo_surface_status(surface.get()));
  Context cr(cairo_create(surface.get()));
  draw(cr.get());
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return out;
}

}  // namespace render
