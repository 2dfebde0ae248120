// The built-in stock against its makers' figures, and the user's stock
// beside and instead of it.
#include <gtest/gtest.h>

#include <string>

#include "stock/builtin_stock.hpp"
#include "stock/catalog.hpp"

namespace tagsmith::stock {
namespace {

// The built-in stocks are compared with a table of sizes, counts and box codes, and then a user's
// stock file is laid over them in a Catalog. Every size is in points, 72 to the inch, so inch and
// millimetre stocks go through the same checks. A user's stock takes the place of a built-in of
// the same name, and a new name is added beside them.
constexpr double kIn = 72;
constexpr double kMm = 72 / 25.4;

// The alias is null for a stock that has no box code, and the test then skips that lookup.
struct Published {
  const char* name;
  const char* alias;
  double page_w, page_h, label_w, label_h;
  int across, down;
};

// The sizes as the boxes give them.
const Published kPublished[] = {
    {"letter-2x5", "5163", 8.5 * kIn, 11 * kIn, 4 * kIn, 2 * kIn, 2, 5},
    {"letter-2x3", "8164", 8.5 * kIn, 11 * kIn, 4 * kIn, 10 * kIn / 3, 2, 3},
    {"letter-1x2", "5126", 8.5 * kIn, 11 * kIn, 8.5 * kIn, 5.5 * kIn, 1, 2},
    {"a4-2x7", "L7163", 210 * kMm, 297 * kMm, 99.1 * kMm, 38.1 * kMm, 2, 7},
    {"a4-2x4", "L7165", 210 * kMm, 297 * kMm, 99.1 * kMm, 67.7 * kMm, 2, 4},
    {"a4-2x3", "L7166", 210 * kMm, 297 * kMm, 99.1 * kMm, 93.1 * kMm, 2, 3},
    {"roll-4x6in", nullptr, 4 * kIn, 6 * kIn, 4 * kIn, 6 * kIn, 1, 1},
    {"roll-4x3in", nullptr, 4 * kIn, 3 * kIn, 4 * kIn, 3 * kIn, 1, 1},
    {"roll-102x152mm", nullptr, 102 * kMm, 152 * kMm, 102 * kMm, 152 * kMm, 1, 1},
};

TEST(BuiltinStock, SizesAsPublishedAndMarginsThatAddUpToThePage) {
  const Catalog catalog = Catalog::with_file({});
  // The counts must agree, so a new built-in stock needs its row in the table too; without this
  // check it would go untested.
  ASSERT_EQ(catalog.all().size(), std::size(kPublished));
  for (const auto& p : kPublished) {
    SCOPED_TRACE(p.name);
    const Stock* s = catalog.find(p.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->origin, "built-in");
    EXPECT_NEAR(s->page.width, p.page_w, 1e-6);
    EXPECT_NEAR(s->page.height, p.page_h, 1e-6);
    EXPECT_NEAR(s->label.width, p.label_w, 1e-6);
    EXPECT_NEAR(s->label.height, p.label_h, 1e-6);
    EXPECT_EQ(s->across, p.across);
    EXPECT_EQ(s->down, p.down);
    EXPECT_FALSE(check_geometry(*s).has_value());
    // Sheets are laid out symmetrically: the right and bottom margins are
    // the left and top ones, so the pitches and margins add up to the page.
    const double right = s->page.width - (s->left + (s->across - 1) * s->pitch_x + s->label.width);
    const double bottom = s->page.height - (s->top + (s->down - 1) * s->pitch_y + s->label.height);
    // For letter-2x5 the right margin is 612 - (11.25 + 301.5 + 288) = 11.25 points, the same as
    // the left, and the bottom is 792 - (36 + 4 x 144 + 144) = 36, the same as the top. A wrong
    // pitch or margin breaks this even where the labels still fit the page.
    EXPECT_NEAR(right, s->left, 0.01 * kMm);
    EXPECT_NEAR(bottom, s->top, 0.01 * kMm);
    if (p.alias != nullptr) {
      // Pointers are compared, so the box code has to lead to the very same entry and not to an
      // equal copy.
      EXPECT_EQ(catalog.find(p.alias), s);
    }
  }
}

TEST(StockCatalog, AUserStockOfABuiltInNameReplacesItAndKeepsItsBoxCodes) {
  StockFile file;
  Stock own = builtin_stock()[0];  // letter-2x5, moved 1 mm down
  own.top += kMm;
  // With its own aliases gone, this stock can be found as 5163 below only if the catalogue hands
  // on the codes of the built-in it replaces.
  own.aliases.clear();
  own.origin = "mine.toml";
  Stock extra = builtin_stock().back();
  extra.name = "shop-roll";
  extra.origin = "mine.toml";
  file.stock = {own, extra};
  const Catalog catalog = Catalog::with_file(file);
  // Only shop-roll adds to the count, because the other stock takes the place of a built-in.
  EXPECT_EQ(catalog.all().size(), builtin_stock().size() + 1);
  const Stock* s = catalog.find("letter-2x5");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->origin, "mine.toml");
  EXPECT_NEAR(s->top, 0.5 * kIn + kMm, 1e-9);
  EXPECT_EQ(catalog.find("5163"), s);
  ASSERT_NE(catalog.find("shop-roll"), nullptr);
  EXPECT_EQ(catalog.find("shop-roll")->origin, "mine.toml");
  EXPECT_EQ(catalog.find("letter-9x9"), nullptr);
}

}  // namespace
}  // namespace tagsmith::stock
