#pragma once
// Labels placed on sheets as they come: a sheet is drawn as soon as its
// cells are full, so only one sheet's labels are ever held, however long
// the run. What a label is (a framed label's page, a text layout, a
// design's values) is the painter's business.
#include <cairo.h>

#include <functional>
#include <utility>
#include <vector>

#include "stock/stock.hpp"

namespace tagsmith::sheets {

template <class Label>
class SheetStream {
 public:
  // Draws one label into a cell of the sheet.
  using PaintLabel = std::function<void(cairo_t*, const Label&, const stock::Rect& cell)>;
  using Paint = std::function<void(cairo_t*)>;
  // Gets each full sheet (its number from 0) with what paints it.
  using DrawFull = std::function<void(const Paint& paint, int sheet)>;
  SheetStream(const stock::Stock& stock, int start, PaintLabel paint_label, DrawFull draw_sheet)
      : stock_(stock),
        start_(start),
        paint_label_(std::move(paint_label)),
        draw_(std::move(draw_sheet)) {}
  // A painter with draw(cairo_t*, const Label&, const stock::Rect&); it
  // must outlive the stream.
  template <class Painter>
  requires requires(Painter& p, cairo_t* cr, const Label& l, const stock::Rect& r) {
    p.draw(cr, l, r);
  }
  SheetStream(const stock::Stock& stock, int start, Painter& painter, DrawFull draw_sheet)
      : SheetStream(
            stock, start,
            [&painter](cairo_t* cr, const Label& label, const stock::Rect& cell) {
              painter.draw(cr, label, cell);
            },
            std::move(draw_sheet)) {}

  void add(Label label) {
    pending_.push_back(std::move(label));
    ++labels_;
    const int free_cells = stock_.cells() - (sheets_ == 0 ? start_ - 1 : 0);
    if (static_cast<int>(pending_.size()) >= free_cells) flush();
  }
  // Draws the last sheet, if it holds any label.
  void finish() {
    if (!pending_.empty()) flush();
  }
  int sheets() const { return sheets_; }
  int labels() const { return labels_; }

 private:
  void flush() {
    const int first = sheets_ == 0 ? start_ - 1 : 0;
    draw_(
        [this, first](cairo_t* cr) {
          for (std::size_t i = 0; i < pending_.size(); ++i) {
            paint_label_(cr, pending_[i], stock::cell_rect(stock_, first + static_cast<int>(i)));
          }
        },
        sheets_);
    ++sheets_;
    pending_.clear();
  }

  const stock::Stock& stock_;
  int start_;
  PaintLabel paint_label_;
  DrawFull draw_;
  std::vector<Label> pending_;
  int sheets_ = 0;
  int labels_ = 0;
};

}  // namespace tagsmith::sheets
