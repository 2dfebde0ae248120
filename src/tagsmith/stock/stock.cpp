/*
 * Finds a cell's rectangle from its number: with 3 across, cell 4 is column 1 of row 1, both from
 * 0.
 */
#include "tagsmith/stock/stock.hpp"

namespace tagsmith::stock {

Rect cell_rect(const Stock& stock, int cell) {
  const int column = cell % stock.across;
  const int row = cell / stock.across;
  return Rect{stock.left + column * stock.pitch_x + stock.offset.width,
              stock.top + row * stock.pitch_y + stock.offset.height, stock.label.width,
              stock.label.height};
}

}  // namespace tagsmith::stock
