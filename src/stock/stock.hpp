#pragma once
// One kind of label stock: a sheet of labels in a grid, or a roll whose
// page is one label. All lengths in points, from the page's top-left corner.
#include <optional>
#include <string>
#include <vector>

#include "stock/length.hpp"

namespace tagsmith::stock {

inline constexpr double kDefaultPadding = kPointsPerInch / 16;

struct Stock {
  std::string name;
  std::vector<std::string> aliases;  // the codes printed on the boxes
  Size page;
  Size label;
  int across = 1;
  int down = 1;
  double left = 0;  // the first label's top-left corner
  double top = 0;
  double pitch_x = 0;  // one label's left edge to the next one's
  double pitch_y = 0;
  double padding = kDefaultPadding;  // kept blank inside each label
  Size offset;                       // added to every label: a printer's drift
  std::string page_text;             // as written, for the listing
  std::string label_text;
  std::string origin;   // "built-in", or the file it came from
  int origin_line = 0;  // its table's line in a stock file
  // Where the offset and padding came from when a stock file's entry of
  // only those adjusts stock defined elsewhere ("FILE:LINE"); else empty.
  std::string offset_origin;
  std::string padding_origin;

  int cells() const { return across * down; }
};

// A label's place on the page: cell 0 is the top-left one, then across,
// then down; the offset included.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
Rect cell_rect(const Stock& stock, int cell);

// The stock's page laid on larger paper (a roll's label on Letter, for a
// printer that holds only that), its top left at `left`, `top`; empty
// when the page does not fit on the paper.
std::optional<Stock> on_paper(const Stock& stock, const Size& paper, const std::string& paper_name,
                              double left, double top);

// The same on "a4" or "letter" paper, 10 mm from its top left.
std::optional<Stock> on_named_paper(const Stock& stock, const std::string& paper_name);

}  // namespace tagsmith::stock
