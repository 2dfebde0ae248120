/*
 * Gathers labels until they fill the free cells of a sheet, then draws them as one.
 */
#include "sheets/sheet_stream.hpp"

#include <utility>

namespace tagsmith::sheets {

SheetStream::SheetStream(const stock::Stock& stock, int start, DrawFull draw_sheet)
    : stock_(stock), start_(start), draw_(std::move(draw_sheet)) {}

void SheetStream::add(render::Page label) {
  pending_.push_back(std::move(label));
  ++labels_;
  // With 10 cells and start 3, the first sheet takes 10 - 2 = 8 labels and later ones 10.
  const int free_cells = stock_.cells() - (sheets_ == 0 ? start_ - 1 : 0);
  if (static_cast<int>(pending_.size()) >= free_cells) flush();
}

void SheetStream::finish() {
  if (!pending_.empty()) flush();
}

void SheetStream::flush() {
  layout_ = lay_out(pending_, stock_, sheets_ == 0 ? start_ : 1);
  painter_.use(layout_);
  draw_(painter_, sheets_);
  ++sheets_;
  pending_.clear();
}

}  // namespace tagsmith::sheets
