/*
 * Turns a stock's grid figures into cell rectangles, and moves a stock onto larger paper by
 * changing its page and first label's corner, so cell_rect works unchanged on the result.
 */
#include "stock/stock.hpp"

namespace tagsmith::stock {

std::optional<Stock> on_paper(const Stock& stock, const Size& paper, const std::string& paper_name,
                              double left, double top) {
  // Half a point of excess is let through, so rounding does not refuse an exact fit.
  if (left + stock.page.width > paper.width + 0.5 || top + stock.page.height > paper.height + 0.5) {
    return std::nullopt;
  }
  Stock placed = stock;
  placed.page = paper;
  placed.page_text = paper_name;
  placed.left += left;
  placed.top += top;
  return placed;
}

Rect cell_rect(const Stock& stock, int cell) {
  // With 3 across, cell 7 is column 1 of row 2, both counted from 0.
  const int column = cell % stock.across;
  const int row = cell / stock.across;
  return Rect{stock.left + column * stock.pitch_x + stock.offset.width,
              stock.top + row * stock.pitch_y + stock.offset.height, stock.label.width,
              stock.label.height};
}

std::optional<Stock> on_named_paper(const Stock& stock, const std::string& paper_name) {
  const Size paper = paper_name == "a4" ? Size{210 * kPointsPerMm, 297 * kPointsPerMm}
                                        : Size{8.5 * kPointsPerInch, 11 * kPointsPerInch};
  const double margin = 10 * kPointsPerMm;
  return on_paper(stock, paper, paper_name, margin, margin);
}

}  // namespace tagsmith::stock
