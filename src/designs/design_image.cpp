/*
 * Reads a PNG or an SVG into a cairo surface and draws it scaled into a box. Image::load chooses
 * the reader by the file's first bytes, not its extension, and whatever is not a PNG is tried as
 * SVG. Both kinds end as a surface with a width and height, so draw() treats them alike. On
 * failure load gives null and puts the reason in why, worded to follow the place a caller names.
 */
#include "designs/design_image.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "designs/svg_library.hpp"

namespace tagsmith::designs {
namespace {

bool is_png(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  // A file shorter than the signature gives a smaller count and so is no PNG.
  return in.gcount() == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// The SVG as a recording at its own size in points (CSS pixels are 3/4 pt).
cairo_surface_t* record_svg(const std::string& path, double& width, double& height,
                            std::string& why) {
  const SvgLibrary& rsvg = svg_library();
  if (!rsvg.loaded()) {
    why = std::string("is not a PNG, and librsvg (") + SvgLibrary::kName +
          "), which reads SVG, is not installed";
    return nullptr;
  }
  const auto unref = [&rsvg](RsvgHandle* h) { rsvg.object_unref(h); };
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, decltype(unref)> handle(rsvg.new_from_file(path.c_str(), &error),
                                                      unref);
  if (!handle) {
    why = std::string("is neither a PNG nor an SVG librsvg reads: ") +
          (error != nullptr ? error->message : "unknown fault");
    if (error != nullptr) rsvg.error_free(error);
    return nullptr;
  }
  // At 72 dpi librsvg makes 1in into 72 units, the point that cairo's PDF surfaces count in.
  rsvg.set_dpi(handle.get(), 72);
  gdouble w = 0, h = 0;
  // An SVG without a fixed size, such as a width in percent, falls back to its viewBox: "0 0 200
  // 100" gives 200 by 100.
  if (!rsvg.intrinsic_size_in_pixels(handle.get(), &w, &h) || w <= 0 || h <= 0) {
    gboolean has_width = FALSE, has_height = FALSE, has_box = FALSE;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg.intrinsic_dimensions(handle.get(), &has_width, &lw, &has_height, &lh, &has_box, &box);
    if (!has_box || box.width <= 0 || box.height <= 0) {
      why = "is an SVG with neither a size nor a viewBox: give it width and height";
      return nullptr;
    }
    w = box.width;
    h = box.height;
  }
  width = w;
  height = h;
  cairo_rectangle_t extents{0, 0, w, h};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, w, h};
  const bool drawn = rsvg.render_document(handle.get(), cr, &viewport, &error);
  cairo_destroy(cr);
  if (!drawn) {
    why = std::string("is an SVG librsvg cannot draw: ") +
          (error != nullptr ? error->message : "unknown fault");
    if (error != nullptr) rsvg.error_free(error);
    // Nobody else owns the surface yet, so it is released here; on success it passes to the
    // caller.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

std::unique_ptr<Image> Image::load(const std::string& path, std::string& why) {
  // Opened first so that a missing or forbidden file is told with the system's reason, not as a
  // bad SVG.
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    why = "cannot be read: " + std::string(std::strerror(errno));
    return nullptr;
  }
  probe.close();
  if (is_png(path)) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // cairo returns a surface in an error state rather than null, and that too has to be
    // destroyed.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
      why = std::string("is a PNG cairo cannot read: ") +
            cairo_status_to_string(cairo_surface_status(png));
      cairo_surface_destroy(png);
      return nullptr;
    }
    return std::unique_ptr<Image>(
        new Image(png, cairo_image_surface_get_width(png), cairo_image_surface_get_height(png)));
  }
  double w = 0, h = 0;
  cairo_surface_t* svg = record_svg(path, w, h, why);
  if (svg == nullptr) return nullptr;
  return std::unique_ptr<Image>(new Image(svg, w, h));
}

// Takes over the surface, which the destructor releases.
Image::Image(cairo_surface_t* surface, double width, double height)
    : surface_(surface), width_(width), height_(height) {}

Image::~Image() { cairo_surface_destroy(surface_); }

void Image::draw(cairo_t* cr, const stock::Rect& box) const {
  // The tighter side sets the scale: a 200 x 200 image in a 100 x 50 box is scaled by 0.25 to 50 x
  // 50 and starts 25 from the left. The translation comes before the scaling, so its offsets are
  // in the box's units.
  const double scale = std::min(box.width / width_, box.height / height_);
  cairo_save(cr);
  cairo_translate(cr, box.x + (box.width - width_ * scale) / 2,
                  box.y + (box.height - height_ * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, width_, height_);
  cairo_clip(cr);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

std::optional<std::string> image_problem(const std::string& path) {
  std::string why;
  if (Image::load(path, why)) return std::nullopt;
  return why;
}

}  // namespace tagsmith::designs
