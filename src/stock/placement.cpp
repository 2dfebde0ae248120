/*
 * Computes how a label picture sits in a cell and which cells a run takes. place does the scaling,
 * and too_small applies it to cell 0, which stands for the others because cell_rect gives every
 * cell the same size. with_copies and in_sets repeat entries, and fill_cells numbers the places.
 */
#include "stock/placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tagsmith::stock {
namespace {

double fit(double width, double height, double room_x, double room_y) {
  return std::min(room_x / width, room_y / height);
}

}  // namespace

Placement place(const Size& extent, const Rect& cell, double padding) {
  const double room_x = cell.width - 2 * padding;
  const double room_y = cell.height - 2 * padding;
  const double upright = fit(extent.width, extent.height, room_x, room_y);
  // Turning swaps the picture's sides, not the cell's: 288 x 72 in a room of 72 x 288 scales to
  // 0.25 upright but 1 turned.
  const double turned = fit(extent.height, extent.width, room_x, room_y);
  Placement p;
  p.centre_x = cell.x + cell.width / 2;
  p.centre_y = cell.y + cell.height / 2;
  // Upright unless turning gains visibly: a square cell keeps labels upright.
  p.turned = turned > upright * 1.001;
  p.scale = p.turned ? turned : upright;
  return p;
}

std::optional<std::string> too_small(const Size& extent, const Stock& stock) {
  const Placement p = place(extent, cell_rect(stock, 0), stock.padding);
  if (p.scale >= kSmallestScale - 1e-9) return std::nullopt;
  char text[256];
  // The percentage is rounded down, so a refused scale of 0.499 reads 49% and not the permitted
  // 50%.
  std::snprintf(text, sizeof text,
                "on stock %s a label of %.0f columns would print at %.0f%% of the printer's "
                "scale, too small to read (%.0f%% at least); choose stock with larger labels",
                stock.name.c_str(), extent.width / kColumnWidth, std::floor(p.scale * 100),
                kSmallestScale * 100);
  return std::string(text);
}

std::vector<Slot> fill_cells(int labels, int start, int cells_per_sheet) {
  std::vector<Slot> slots;
  slots.reserve(static_cast<std::size_t>(std::max(labels, 0)));
  for (int i = 0; i < labels; ++i) {
    // With start 29 and 30 cells a sheet, the third label has index 30: sheet 1, cell 0.
    const int index = start - 1 + i;
    slots.push_back(Slot{index / cells_per_sheet, index % cells_per_sheet});
  }
  return slots;
}

// Entries 4, 7 with two copies become 4, 4, 7, 7; in_sets gives 4, 7, 4, 7.
std::vector<int> with_copies(const std::vector<int>& entries, int copies) {
  std::vector<int> run;
  run.reserve(entries.size() * static_cast<std::size_t>(std::max(copies, 0)));
  for (const int entry : entries) run.insert(run.end(), static_cast<std::size_t>(copies), entry);
  return run;
}

std::vector<int> in_sets(const std::vector<int>& entries, int copies) {
  std::vector<int> run;
  run.reserve(entries.size() * static_cast<std::size_t>(std::max(copies, 0)));
  for (int set = 0; set < copies; ++set) run.insert(run.end(), entries.begin(), entries.end());
  return run;
}

}  // namespace tagsmith::stock
