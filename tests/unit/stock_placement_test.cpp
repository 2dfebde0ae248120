// Labels scaled, centred and turned into cells, and the cells a run fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stock/catalog.hpp"
#include "stock/placement.hpp"

namespace tagsmith::stock {
namespace {

// The example label's frame: 52 columns by 16 lines at 10 cpi and 6 lpi.
constexpr Size kExample{52 * 7.2, 16 * 12.0};

// The catalog is static, so it is built once and the returned reference stays valid. The result of
// find is dereferenced unchecked: the name must be one the catalog has without a user's file.
const Stock& named(const char* name) {
  static const Catalog catalog = Catalog::with_file({});
  return *catalog.find(name);
}

TEST(StockPlacement, FitsInsideThePaddingCentredInTheCell) {
  const Stock& s = named("letter-2x5");
  const Placement p = place(kExample, cell_rect(s, 3), s.padding);
  // Cell 4: second column, second row; 2 in high less 1/8 in of padding
  // is the limit: 135 pt over 192.
  EXPECT_FALSE(p.turned);
  // The width would allow (288 - 9) / 374.4 = 0.745; the height allows only 0.703, and the smaller
  // scale wins.
  EXPECT_DOUBLE_EQ(p.scale, 135.0 / 192.0);
  EXPECT_DOUBLE_EQ(p.centre_x, 11.25 + 301.5 + 144);
  EXPECT_DOUBLE_EQ(p.centre_y, 36 + 144 + 72);
}

TEST(StockPlacement, TurnsTheLabelOnATallRoll) {
  const Stock& s = named("roll-4x6in");
  const Placement p = place(kExample, cell_rect(s, 0), s.padding);
  EXPECT_TRUE(p.turned);
  // Upright, the width limits the scale to 279 / 374.4 = 0.745. Turned, the long side runs along
  // the 432 pt, which gives 1.13.
  EXPECT_DOUBLE_EQ(p.scale, (432.0 - 9) / (52 * 7.2));
  EXPECT_DOUBLE_EQ(p.centre_x, 144);
  EXPECT_DOUBLE_EQ(p.centre_y, 216);
}

TEST(StockPlacement, TheOffsetMovesEveryCell) {
  // A copy, since named() returns a const reference into the shared catalog.
  Stock s = named("a4-2x7");
  s.offset = {2, -3};
  // Cells count from 0, two across: 13 is column 1, row 6.
  const Rect r = cell_rect(s, 13);
  EXPECT_DOUBLE_EQ(r.x, s.left + s.pitch_x + 2);
  EXPECT_DOUBLE_EQ(r.y, s.top + 6 * s.pitch_y - 3);
}

TEST(StockPlacement, StockTooSmallToReadIsNamedWithItsScale) {
  EXPECT_FALSE(too_small(kExample, named("a4-2x7")).has_value());
  // 84 columns, the widest label, on 99.1 mm: 271.9 pt over 604.8.
  const auto message = too_small({84 * 7.2, 16 * 12.0}, named("a4-2x7"));
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("a4-2x7"), std::string::npos) << *message;
  // 271.9 / 604.8 is 0.4496, so the percentage is cut down to 44, not rounded to 45.
  EXPECT_NE(message->find("44%"), std::string::npos) << *message;
  EXPECT_NE(message->find("larger labels"), std::string::npos) << *message;
}

TEST(StockPlacement, CellsFillAcrossThenDownFromTheStartOverSheets) {
  struct Case {
    int labels, start;
    std::vector<std::pair<int, int>> slots;  // sheet, cell
  };
  const Case cases[] = {
      {3, 1, {{0, 0}, {0, 1}, {0, 2}}},
      {3, 4, {{0, 3}, {0, 4}, {0, 5}}},
      {11,
       1,
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {1, 0}}},
      {2, 10, {{0, 9}, {1, 0}}},
  };
  for (const auto& c : cases) {
    // The start counts from 1 and the returned cells from 0, with 10 cells to a sheet. The start
    // holds for the first sheet only: two labels from 10 take its last cell, then cell 0 of the
    // next.
    const auto slots = fill_cells(c.labels, c.start, 10);
    // Stops here on a wrong count, as the loop indexes both lists by the same i.
    ASSERT_EQ(slots.size(), c.slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      EXPECT_EQ(slots[i].sheet, c.slots[i].first) << c.start << " " << i;
      EXPECT_EQ(slots[i].cell, c.slots[i].second) << c.start << " " << i;
    }
  }
}

TEST(StockPlacement, CopiesOfOneLabelStayTogetherInTheOrderGiven) {
  EXPECT_EQ(with_copies({3, 1, 2}, 2), (std::vector<int>{3, 3, 1, 1, 2, 2}));
  EXPECT_EQ(with_copies({5}, 1), (std::vector<int>{5}));
}

}  // namespace
}  // namespace tagsmith::stock
