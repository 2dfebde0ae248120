/*
 * Measures a page by scanning its cells, so trailing blanks and ragged rows do not count towards
 * its size.
 */
#include "render/page.hpp"

#include <algorithm>

namespace render {

bool Page::empty() const {
  for (const auto& row : rows) {
    for (const Cell& cell : row) {
      if (!cell.blank()) return false;
    }
  }
  return true;
}

int Page::columns() const {
  int widest = 1;
  for (const auto& row : rows) {
    // Scanned from the right, so the first cell that is not blank settles the row. A covered cell
    // is not blank: a double-width A at column 4 covers column 5 and gives 6 columns.
    for (int c = static_cast<int>(row.size()) - 1; c >= 0; --c) {
      if (!row[static_cast<std::size_t>(c)].blank()) {
        widest = std::max(widest, c + 1);
        break;
      }
    }
  }
  return widest;
}

int Page::row_count() const {
  for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r) {
    for (const Cell& cell : rows[static_cast<std::size_t>(r)]) {
      if (!cell.blank()) return r + 1;
    }
  }
  return 1;
}

CellBox framed_extent(const Page& page) {
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int r = 0; r < static_cast<int>(page.rows.size()); ++r) {
    const auto& row = page.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const Cell& cell = row[static_cast<std::size_t>(c)];
      if (cell.covered || !is_box_drawing(cell.byte)) continue;
      if (top < 0) top = r;
      bottom = r;
      if (left < 0 || c < left) left = c;
      // A double-width border reaches one column further: at column 10 it makes `right` 11, and
      // with `left` 0 the box is 12 columns wide.
      right = std::max(right, c + cell.columns() - 1);
    }
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace render
