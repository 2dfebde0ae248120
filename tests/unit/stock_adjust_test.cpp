// Entries of only offset and padding: read from the stock file, then made
// to the built-in or catalogue stock they name, or refused where they name
// none.
#include <gtest/gtest.h>

#include <string>

#include "stock/builtin_stock.hpp"
#include "stock/catalog.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith::stock {
namespace {

// Stock file text is parsed into a StockFile, which keeps adjustments apart from whole stocks, and
// a Catalog built from it then applies each one to the stock it names. Faults therefore show in
// two places: a bad value in the file's own error, and an unknown name, a repeated adjustment or
// padding that does not fit in the catalogue's adjustment_error. The line numbers kept for each
// key while parsing are what the later errors and origins point to. Lengths are compared in
// points, 72 to the inch.
constexpr double kIn = 72;
// An inch is 25.4 mm, so a millimetre is about 2.835 points and the 0.5 mm offset used below about
// 1.417.
constexpr double kMm = 72 / 25.4;
// The tests that load templates from this directory need the glabels templates installed there;
// without them the Avery names are not found.
constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";

TEST(StockAdjustment, AnEntryOfOnlyOffsetAndPaddingIsReadAsAnAdjustmentWithItsLines) {
  const StockFile file = parse_stock_file(
      "[letter-2x5]\noffset = \"0.5,-1mm\"\n\n[\"Avery 5160\"]\npadding = \"2mm\"\n"
      "offset = \"1,2mm\"\n",
      "s.toml");
  ASSERT_FALSE(file.error) << file.error->message();
  // Neither entry has a page, label or count, so neither may turn up as a stock; both must be in
  // adjustments, in file order.
  EXPECT_TRUE(file.stock.empty());
  ASSERT_EQ(file.adjustments.size(), 2u);
  const StockAdjustment& first = file.adjustments[0];
  EXPECT_EQ(first.name, "letter-2x5");
  EXPECT_EQ(first.line, 1);
  EXPECT_EQ(first.offset_line, 2);
  ASSERT_TRUE(first.offset);
  // The one unit at the end of "0.5,-1mm" serves both numbers, so the width is 0.5 mm and not 0.5
  // points. Unlike padding, an offset may be negative.
  EXPECT_NEAR(first.offset->width, 0.5 * kMm, 1e-9);
  EXPECT_NEAR(first.offset->height, -1 * kMm, 1e-9);
  EXPECT_FALSE(first.padding);
  const StockAdjustment& second = file.adjustments[1];
  EXPECT_EQ(second.name, "Avery 5160");
  EXPECT_EQ(second.line, 4);
  EXPECT_EQ(second.padding_line, 5);
  EXPECT_EQ(second.offset_line, 6);
  ASSERT_TRUE(second.padding);
  EXPECT_NEAR(*second.padding, 2 * kMm, 1e-9);
}

// The line and key must match exactly, while what is only a part to be found in the error's text.
struct BadEntry {
  const char* text;
  int line;
  const char* key;
  const char* what;
};

TEST(StockAdjustment, ABadValueInAnAdjustmentIsRefusedByLineAndKey) {
  const BadEntry cases[] = {
      {"[letter-2x5]\noffset = \"0.5in\"\n", 2, "offset", ""},
      {"[letter-2x5]\n\npadding = \"-1mm\"\n", 3, "padding", "must not be negative"},
      {"[letter-2x5]\noffset = 3\n", 2, "offset", "quoted"},
      // Any other key makes it a stock of its own, which needs them all.
      {"[letter-2x5]\noffset = \"0.5,-1mm\"\nacross = 2\n", 1, "page", "missing"},
  };
  for (const BadEntry& c : cases) {
    const StockFile file = parse_stock_file(c.text, "s.toml");
    ASSERT_TRUE(file.error) << c.text;
    EXPECT_EQ(file.error->line, c.line) << c.text;
    EXPECT_EQ(file.error->key, c.key) << c.text;
    EXPECT_NE(file.error->what.find(c.what), std::string::npos) << file.error->what;
    EXPECT_TRUE(file.adjustments.empty()) << c.text;
  }
}

// letter-2x5's first label: 5/32 in from the left, 1/2 in from the top.
TEST(StockAdjustment, ABuiltInIsAdjustedByAnyOfItsNamesAndTheOthersAreNot) {
  // All five names lead to one stock, so each must give the same result when looked up as
  // letter-2x5. The table name is quoted because a bare TOML key cannot hold the space in "Letter
  // 2x5".
  for (const char* name : {"letter-2x5", "5163", "8163", "Letter 2x5", "Avery 8163"}) {
    const std::string text = std::string("[\"") + name + "\"]\noffset = \"0.5,-1mm\"\n";
    const Catalog catalog = Catalog::with_file(parse_stock_file(text, "s.toml"));
    ASSERT_FALSE(catalog.adjustment_error())
        << name << ": " << catalog.adjustment_error()->message();
    const Stock* s = catalog.find("letter-2x5");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->offset.width, 0.5 * kMm, 1e-9) << name;
    EXPECT_NEAR(s->offset.height, -1 * kMm, 1e-9) << name;
    // The origin of the offset is the file and line of its key. It is kept apart from the origin
    // of the stock, which stays built-in because its other figures still come from there.
    EXPECT_EQ(s->offset_origin, "s.toml:2") << name;
    EXPECT_EQ(s->origin, "built-in") << name;
    EXPECT_EQ(s->padding_origin, "") << name;
    EXPECT_NEAR(s->padding, kIn / 16, 1e-9) << name;
    // cell_rect already includes the offset. In points the left edge is 11.25 + 1.417 = 12.667 and
    // the top edge is 36 - 2.835 = 33.165, so a positive width moves right and a negative height
    // moves up.
    const Rect first = cell_rect(*s, 0);
    EXPECT_NEAR(first.x, 5 * kIn / 32 + 0.5 * kMm, 1e-9) << name;
    EXPECT_NEAR(first.y, 0.5 * kIn - 1 * kMm, 1e-9) << name;
    // The last cell, 2nd across and 5th down, moves as much.
    const Rect last = cell_rect(*s, 9);
    // Cell numbers start at 0, so 9 is the last of ten. It lies one pitch of 4.1875 in across and
    // four pitches of 2 in down, which gives 11.25 + 301.5 + 1.417 = 314.167 points from the left.
    EXPECT_NEAR(last.x, 5 * kIn / 32 + 4.1875 * kIn + 0.5 * kMm, 1e-9) << name;
    EXPECT_NEAR(last.y, 0.5 * kIn + 4 * 2 * kIn - 1 * kMm, 1e-9) << name;
    const Stock* other = catalog.find("letter-2x3");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->offset.width, 0);
    EXPECT_EQ(other->offset.height, 0);
    EXPECT_EQ(other->offset_origin, "");
  }
}

TEST(StockAdjustment, ACatalogueTemplateIsAdjustedInAnySpellingOfItsName) {
  // Template names are matched without regard to case, and a hyphen stands for a space.
  for (const char* name : {"Avery 5160", "avery-5160", "AVERY 5160"}) {
    const std::string text =
        std::string("[\"") + name + "\"]\npadding = \"2mm\"\noffset = \"1,2mm\"\n";
    const Catalog catalog =
        Catalog::with_templates(parse_stock_file(text, "s.toml"), load_templates({kInstalled}));
    ASSERT_FALSE(catalog.adjustment_error())
        << name << ": " << catalog.adjustment_error()->message();
    const Stock* s = catalog.find("Avery 5160");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->offset.width, 1 * kMm, 1e-9) << name;
    EXPECT_NEAR(s->offset.height, 2 * kMm, 1e-9) << name;
    EXPECT_NEAR(s->padding, 2 * kMm, 1e-9) << name;
    EXPECT_EQ(s->offset_origin, "s.toml:3") << name;
    EXPECT_EQ(s->padding_origin, "s.toml:2") << name;
    // Avery's figures: 3 across, first label at 0.15625 in, 0.5 in.
    const Rect first = cell_rect(*s, 0);
    // The first label starts at 11.25 and 36 points, so 1 mm and 2 mm more give about 14.085 and
    // 41.669.
    EXPECT_NEAR(first.x, 0.15625 * kIn + 1 * kMm, 1e-9) << name;
    EXPECT_NEAR(first.y, 0.5 * kIn + 2 * kMm, 1e-9) << name;
  }
}

// The text of each case parses without error; the fault appears only when the catalogue tries to
// apply the adjustment.
struct Refused {
  const char* text;
  int line;
  const char* key;
  const char* what;
};

TEST(StockAdjustment, AnAdjustmentThatCannotBeMadeIsTheCatalogsFaultByLineAndKey) {
  const Refused cases[] = {
      {"[nothing]\noffset = \"1,1mm\"\n", 2, "offset", "no built-in or catalogue stock"},
      {"[nothing]\n\npadding = \"1mm\"\n", 3, "padding", "no built-in or catalogue stock"},
      // A catalogue name with no catalogue to find it in.
      {"[\"Avery 5160\"]\noffset = \"1,1mm\"\n", 2, "offset", "no built-in or catalogue stock"},
      // 1.1 in of padding on each side of a 2 in label leaves nothing.
      {"[letter-2x5]\npadding = \"1.1in\"\n", 2, "padding", "leaves no room"},
      {"[letter-2x5]\noffset = \"1,1mm\"\n[5163]\noffset = \"2,2mm\"\n", 4, "offset",
       "adjusted already, at s.toml:2"},
  };
  for (const Refused& c : cases) {
    const Catalog catalog =
        Catalog::with_templates(parse_stock_file(c.text, "s.toml"), load_templates({}));
    ASSERT_TRUE(catalog.adjustment_error()) << c.text;
    const StockError& e = *catalog.adjustment_error();
    EXPECT_EQ(e.file, "s.toml");
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.key, c.key) << c.text;
    EXPECT_NE(e.what.find(c.what), std::string::npos) << e.what;
  }
  // A template Tagsmith cannot place labels on cannot be adjusted either.
  const Catalog round = Catalog::with_templates(
      parse_stock_file("[\"Avery 3274.2\"]\noffset = \"1,1mm\"\n", "s.toml"),
      load_templates({kInstalled}));
  ASSERT_TRUE(round.adjustment_error());
  EXPECT_EQ(round.adjustment_error()->line, 2);
  EXPECT_NE(round.adjustment_error()->what.find("cannot use: round labels"), std::string::npos)
      << round.adjustment_error()->what;
  // Nothing of a refused adjustment is made.
  const Catalog catalog =
      Catalog::with_file(parse_stock_file("[letter-2x5]\npadding = \"1.1in\"\n", "s.toml"));
  // The padding is still 1/16 in, 4.5 points, and not the 1.1 in that was refused.
  EXPECT_NEAR(catalog.find("letter-2x5")->padding, kIn / 16, 1e-9);
}

}  // namespace
}  // namespace tagsmith::stock
