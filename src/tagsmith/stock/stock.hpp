#pragma once
// One kind of label stock: a sheet of labels in a grid, or a roll whose
// page is one label. All lengths in points, from the page's top-left corner.
#include <string>
#include <vector>

#include "tagsmith/stock/length.hpp"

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
  std::string origin;  // "built-in", or the file it came from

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

}  // namespace tagsmith::stock
