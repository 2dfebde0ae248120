#pragma once
// A design's image: a PNG through cairo, or an SVG drawn with librsvg as
// vectors. Each is read once and drawn into every label from the copy
// kept, so a PDF holds it once however many labels show it.
#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "stock/stock.hpp"

namespace tagsmith::designs {

class Image {
 public:
  // The file read, or why it cannot be drawn.
  static std::unique_ptr<Image> load(const std::string& path, std::string& why);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // As large as fits the box, its own proportions kept, centred in it.
  void draw(cairo_t* cr, const stock::Rect& box) const;
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  Image(cairo_surface_t* surface, double width, double height);
  cairo_surface_t* surface_;  // an image or a recording of the SVG
  double width_;
  double height_;
};

// Why the file cannot be drawn as an image; none when it can.
std::optional<std::string> image_problem(const std::string& path);

}  // namespace tagsmith::designs
