#pragma once
// Label pictures placed on the cells of a stock, sheet by sheet.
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

struct PlacedLabel {
  const render::Page* label = nullptr;
  render::Rect extent;
  stock::Placement placement;
  int sheet = 0;
  int cell = 0;
};

struct SheetLayout {
  std::vector<PlacedLabel> labels;
  int sheets = 0;
};

// The labels in the order given, from cell `start` (1-based) of the first
// sheet. The pages must outlive the layout.
SheetLayout lay_out(const std::vector<render::Page>& labels, const stock::Stock& stock, int start);

// Why the labels cannot go on this stock (too small to read), if so.
std::optional<std::string> unreadable(const std::vector<render::Page>& labels,
                                      const stock::Stock& stock);

// Draws the labels of a layout, sheet by sheet, with one set of fonts.
class SheetPainter {
 public:
  explicit SheetPainter(const SheetLayout& layout) : layout_(&layout) {}
  SheetPainter(const SheetPainter&) = delete;
  SheetPainter& operator=(const SheetPainter&) = delete;

  void draw(cairo_t* cr, int sheet);
  // The painter goes on to another layout (of the next sheets), keeping
  // the frames it has drawn.
  void use(const SheetLayout& layout) { layout_ = &layout; }

 private:
  const SheetLayout* layout_;
  render::FallbackFonts fonts_{"DejaVu Sans Mono"};
  render::PageFonts faces_{"DejaVu Sans Mono"};
  render::LineCache lines_;
};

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
