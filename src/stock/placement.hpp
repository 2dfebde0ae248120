#pragma once
// Where each label goes: its picture scaled into a cell of the stock, and
// the cells the labels of a run take.
#include <optional>
#include <string>
#include <vector>

#include "stock/stock.hpp"

namespace tagsmith::stock {

// The printer's own scale, 0.1 in a column and 1/6 in a line, in points.
inline constexpr double kColumnWidth = 7.2;
inline constexpr double kLineHeight = 12.0;
// Below half the printer's scale the text is too small to read.
inline constexpr double kSmallestScale = 0.5;

// A label picture of `extent` (points at the printer's scale) in a cell:
// its centre, the scale, and whether it is turned a quarter turn
// counterclockwise (its text then runs up the page).
struct Placement {
  double centre_x = 0;
  double centre_y = 0;
  double scale = 1;
  bool turned = false;
};

// Fitted inside the padding, proportions kept, centred; turned where that
// fits it larger.
Placement place(const Size& extent, const Rect& cell, double padding);

// Why a label of `extent` cannot go on `stock`, or nothing if it can.
std::optional<std::string> too_small(const Size& extent, const Stock& stock);

// One label of a run: which sheet and which cell of it.
struct Slot {
  int sheet = 0;
  int cell = 0;
};

// `labels` labels from cell `start` (1-based) of the first sheet, across
// then down, onto as many sheets as they need.
std::vector<Slot> fill_cells(int labels, int start, int cells_per_sheet);

// The entries of a run with their copies: copies of one label together.
std::vector<int> with_copies(const std::vector<int>& entries, int copies);
// The same in sets: the whole run, then the whole run again.
std::vector<int> in_sets(const std::vector<int>& entries, int copies);

}  // namespace tagsmith::stock
