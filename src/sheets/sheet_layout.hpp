#pragma once
// Framed labels' pictures placed in the cells of a stock.
#include <cairo.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/draw.hpp"
#include "render/page.hpp"
#include "stock/placement.hpp"
#include "stock/stock.hpp"

namespace tagsmith::sheets {

// What of a label's picture is placed: the frame and what it holds.
render::Rect label_extent(const render::Page& label);

// Why the labels cannot go on this stock (too small to read), if so.
std::optional<std::string> unreadable(const std::vector<render::Page>& labels,
                                      const stock::Stock& stock);

// Draws framed labels' pictures one at a time, each into its cell, with
// one set of fonts for the whole run.
class FramedPainter {
 public:
  explicit FramedPainter(double padding) : padding_(padding) {}
  FramedPainter(const FramedPainter&) = delete;
  FramedPainter& operator=(const FramedPainter&) = delete;

  void draw(cairo_t* cr, const render::Page& label, const stock::Rect& cell);

 private:
  double padding_;
  render::FallbackFonts fonts_{"DejaVu Sans Mono"};
  render::PageFonts faces_{"DejaVu Sans Mono"};
  render::LineCache lines_;
};

}  // namespace tagsmith::sheets
