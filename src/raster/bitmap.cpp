/*
 * Turns a drawing callback into a one-bit picture: cairo paints it in black on white at the head's
 * resolution, and each pixel is then thresholded to a dot. Rasteriser::draw does the work and
 * keeps its cairo surface between calls, while rasterise is the one-off form of it. Sizes become
 * dots once, at the start of draw, and the surface, the bitmap and the scan all use those numbers.
 */
#include "raster/bitmap.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace raster {
namespace {

struct ContextDelete {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// A head prints 8 inches at most at 600 dpi; no label is longer than a metre.
constexpr int kMostDots = 30000;

}  // namespace

Bitmap blank_bitmap(int width, int height) {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.bits.assign(static_cast<std::size_t>(b.row_bytes()) * static_cast<std::size_t>(height), 0);
  return b;
}

// A 4 in side is 288 points, which at 203 dpi makes 288 * 203 / 72 = 812 dots.
int dots(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); }

Bitmap rasterise(double width, double height, int dpi, const Paint& paint) {
  Rasteriser rasteriser;
  Bitmap out;
  rasteriser.draw(width, height, dpi, paint, out);
  return out;
}

void Rasteriser::draw(double width, double height, int dpi, const Paint& paint, Bitmap& out) {
  const int w = std::max(1, dots(width, dpi));
  const int h = std::max(1, dots(height, dpi));
  if (w > kMostDots || h > kMostDots) {
    throw std::runtime_error("the label is too large to print as dots (" + std::to_string(w) +
                             " x " + std::to_string(h) + ")");
  }
  // A surface of the right size is painted over again; the white fill below wipes the last label
  // from it.
  if (!surface_ || cairo_image_surface_get_width(surface_.get()) != w ||
      cairo_image_surface_get_height(surface_.get()) != h) {
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  }
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
    surface_.reset();
    throw std::runtime_error("cairo cannot make a picture of " + std::to_string(w) + " x " +
                             std::to_string(h) + " dots");
  }
  cairo_surface_t* surface = surface_.get();
  {
    // The context ends with this block, before the pixels are read, and no drawing state passes to
    // the next label.
    const std::unique_ptr<cairo_t, ContextDelete> cr(cairo_create(surface));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    // Black is black: no grey edges for a threshold to round either way.
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr.get(), options);
    cairo_font_options_destroy(options);
    cairo_scale(cr.get(), dpi / 72.0, dpi / 72.0);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    paint(cr.get());
    // Cairo keeps a context's first error, so one check here covers the drawing before it.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error(std::string("cairo could not draw the label: ") +
                               cairo_status_to_string(cairo_status(cr.get())));
    }
  }
  cairo_surface_flush(surface);
  out.width = w;
  out.height = h;
  // All white to begin with, as the loop below only sets bits; out.width must be set first because
  // row_bytes() reads it.
  out.bits.assign(static_cast<std::size_t>(out.row_bytes()) * static_cast<std::size_t>(h), 0);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int row_bytes = out.row_bytes();
  for (int y = 0; y < h; ++y) {
    const auto* px =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* row = out.bits.data() + static_cast<std::ptrdiff_t>(y) * row_bytes;
    // A label is mostly paper: eight white dots, one byte of the picture,
    // are passed over at once.
    for (int x0 = 0; x0 < w; x0 += 8) {
      const int end = std::min(w, x0 + 8);
      // The AND of the pixels stays white only if each of them is; the top byte of RGB24 is unused
      // and masked off.
      std::uint32_t all = 0xFFFFFFFFu;
      for (int x = x0; x < end; ++x) all &= px[x];
      if ((all & 0x00FFFFFFu) == 0x00FFFFFFu) continue;
      for (int x = x0; x < end; ++x) {
        const std::uint32_t p = px[x];
        if ((p & 0x00FFFFFFu) == 0x00FFFFFFu) continue;
        // Rec. 601 luma in whole numbers: below half is ink.
        const unsigned r = (p >> 16) & 0xFF;
        const unsigned g = (p >> 8) & 0xFF;
        const unsigned b = p & 0xFF;
        // The weights add up to 1000: a grey of 127 gives 127000 and prints, 128 gives 128000 and
        // stays paper.
        if (r * 299 + g * 587 + b * 114 < 128 * 1000) {
          row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
}

}  // namespace raster
