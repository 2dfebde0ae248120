#pragma once
// Labels placed on sheets as they come: a sheet is drawn as soon as its
// cells are full, so only one sheet's labels are ever held, however long
// the run.
#include <cairo.h>

#include <functional>
#include <vector>

#include "render/page.hpp"
#include "sheets/sheet_layout.hpp"
#include "stock/stock.hpp"

namespace tagsmith::sheets {

class SheetStream {
 public:
  // `draw_sheet` gets each full sheet (its number from 0) with the painter
  // that draws it.
  using DrawFull = std::function<void(SheetPainter& painter, int sheet)>;
  SheetStream(const stock::Stock& stock, int start, DrawFull draw_sheet);

  void add(render::Page label);
  // Draws the last sheet, if it holds any label.
  void finish();
  int sheets() const { return sheets_; }
  int labels() const { return labels_; }

 private:
  void flush();

  const stock::Stock& stock_;
  int start_;
  DrawFull draw_;
  std::vector<render::Page> pending_;
  SheetLayout layout_;
  SheetPainter painter_{layout_};
  int sheets_ = 0;
  int labels_ = 0;
};

}  // namespace tagsmith::sheets
