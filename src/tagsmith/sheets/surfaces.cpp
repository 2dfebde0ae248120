/*
 * Draws sheets through a callback into a PDF, PNG or SVG held in a string. The callback works in
 * points in all three, and cairo's status is checked once the surface is made and again after
 * drawing. PDF and SVG bytes arrive through a stream and are complete only when the surface is
 * finished, while the PNG is encoded from the drawn bitmap.
 */
#include "tagsmith/sheets/surfaces.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>
#include <memory>

#include "render/cairo_handles.hpp"
#include "render/output.hpp"

namespace tagsmith::sheets {
namespace {

using render::append_to_string;
using render::check;
using render::Context;
using render::Surface;

void white(cairo_t* cr, const stock::Size& page) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, page.width, page.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

std::string pdf_of(const stock::Size& page, int sheets, const DrawSheet& draw) {
  std::string out;
  Surface surface(
      cairo_pdf_surface_create_for_stream(append_to_string, &out, page.width, page.height));
  check(cairo_surface_status(surface.get()));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tagsmith");
  Context cr(cairo_create(surface.get()));
  for (int sheet = 0; sheet < sheets; ++sheet) {
    // Saved and restored around each sheet, so a transform or clip left by the callback does not
    // carry over to the next page.
    cairo_save(cr.get());
    draw(cr.get(), sheet);
    cairo_restore(cr.get());
    cairo_show_page(cr.get());
  }
  check(cairo_status(cr.get()));
  cr.reset();
  // Finishing writes out what cairo still holds, so the status is read once more afterwards and
  // out is returned only then.
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return out;
}

std::string png_of(const stock::Size& page, double dpi, const DrawSheet& draw) {
  // Written as a negated range so that NaN is refused too.
  if (!(dpi >= 1 && dpi <= 2400)) throw render::RenderError("the resolution must be 1 to 2400 dpi");
  const double scale = dpi / 72;
  // The 1e-6 absorbs rounding error: 612 points at 300 dpi are 2550 pixels, and a product a hair
  // above that must not become 2551.
  const double width = std::ceil(page.width * scale - 1e-6);
  const double height = std::ceil(page.height * scale - 1e-6);
  render::check_picture_size(width, height, dpi);
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                             static_cast<int>(height)));
  check(cairo_surface_status(surface.get()));
  Context cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  // A new RGB24 image is all zeros, which is black, so the page is whitened first.
  white(cr.get(), page);
  draw(cr.get(), 0);
  check(cairo_status(cr.get()));
  cr.reset();
  std::string out;
  check(cairo_surface_write_to_png_stream(surface.get(), append_to_string, &out));
  return out;
}

std::string svg_of(const stock::Size& page, const DrawSheet& draw) {
  std::string out;
  Surface surface(
      cairo_svg_surface_create_for_stream(append_to_string, &out, page.width, page.height));
  check(cairo_surface_status(surface.get()));
  Context cr(cairo_create(surface.get()));
  white(cr.get(), page);
  draw(cr.get(), 0);
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return out;
}

}  // namespace tagsmith::sheets
