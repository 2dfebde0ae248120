// Lengths and sizes as stock files write them, in points.
#include <gtest/gtest.h>

#include <string>

#include "stock/length.hpp"

namespace tagsmith::stock {
namespace {

// Checks how text becomes lengths, sizes and offsets in points, at 72 points to the inch, and how
// points become text again. The first two tests run tables of cases: each text goes to the parser,
// and a marker in the expected figures tells whether a value or an error must come back. Parsers
// return both a value that may be absent and an error text, so a failed read can be checked
// without exceptions.
struct LengthCase {
  const char* text;
  double points;  // negative infinity: refused
  const char* error;
};

// Marks a case that must be refused. The loop compares it with ==, which is exact because the
// table holds this same constant.
constexpr double kRefused = -1e300;

TEST(StockLength, ReadsEachUnitAndRefusesTheRest) {
  const LengthCase cases[] = {
      {"0.5in", 36, ""},
      {"4.65mm", 4.65 * 72 / 25.4, ""},
      {"36pt", 36, ""},
      {" 1in ", 72, ""},
      {"-2mm", -2 * 72 / 25.4, ""},
      {"0in", 0, ""},
      {"0.5", kRefused, "has no unit"},
      {"0.5cm", kRefused, "unknown unit"},
      {"0.5 inch", kRefused, "unknown unit"},
      {"in", kRefused, "is not a length"},
      {"1.2.3mm", kRefused, "is not a length"},
      {"", kRefused, "has no unit"},
      // Plain decimal, as the command line's numbers.
      {"1e1mm", kRefused, "is not a length"},
      {"010mm", kRefused, "is not a length"},
      {"+1mm", kRefused, "is not a length"},
      {".5in", kRefused, "is not a length"},
      {"5.in", kRefused, "is not a length"},
      {"0x1p4pt", kRefused, "is not a length"},
      {"-0.5mm", -0.5 * 72 / 25.4, ""},
      {"10mm", 10 * 72 / 25.4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_length(c.text);
    if (c.points == kRefused) {
      EXPECT_FALSE(parsed.value.has_value());
      EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    } else {
      ASSERT_TRUE(parsed.value.has_value()) << parsed.error;
      EXPECT_NEAR(*parsed.value, c.points, 1e-9);
    }
  }
}

struct SizeCase {
  const char* text;
  bool named_pages;
  double width;  // 0: refused
  double height;
};

TEST(StockLength, ReadsSizesWithOneUnitAndThePageNames) {
  const SizeCase cases[] = {
      {"8.5x11in", true, 612, 792},
      {"letter", true, 612, 792},
      {"a4", true, 210 * 72 / 25.4, 297 * 72 / 25.4},
      {"99.1x38.1mm", false, 99.1 * 72 / 25.4, 38.1 * 72 / 25.4},
      {"288x432pt", false, 288, 432},
      {"4inx6in", false, 288, 432},
      {"letter", false, 0, 0},
      {"4x6", false, 0, 0},
      {"4inx6mm", false, 0, 0},
      {"4x6x2in", false, 0, 0},
      {"4,6in", false, 0, 0},
      {"1e1x1e1mm", false, 0, 0},
      {"010x10mm", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_size(c.text, c.named_pages);
    // Width 0 stands for refusal, so an accepted case needs a width other than 0.
    if (c.width == 0) {
      EXPECT_FALSE(parsed.value.has_value());
      EXPECT_FALSE(parsed.error.empty());
    } else {
      ASSERT_TRUE(parsed.value.has_value()) << parsed.error;
      EXPECT_NEAR(parsed.value->width, c.width, 1e-9);
      EXPECT_NEAR(parsed.value->height, c.height, 1e-9);
    }
  }
}

TEST(StockLength, ReadsAnOffsetOfTwoSignedLengths) {
  // The one unit at the end serves both numbers: 0.5 mm is 1.417 pt and -1 mm is -2.835 pt.
  const auto parsed = parse_offset("0.5,-1mm");
  ASSERT_TRUE(parsed.value.has_value()) << parsed.error;
  EXPECT_NEAR(parsed.value->width, 0.5 * 72 / 25.4, 1e-9);
  EXPECT_NEAR(parsed.value->height, -72 / 25.4, 1e-9);
  EXPECT_FALSE(parse_offset("0.5mm").value.has_value());
  EXPECT_FALSE(parse_offset("1,2").value.has_value());
}

TEST(StockLength, FormatsInInchesOrMillimetresAsTheFigureIsRound) {
  EXPECT_EQ(format_length(612), "8.5in");
  EXPECT_EQ(format_length(99.1 * 72 / 25.4), "99.1mm");
  // 240 pt is 3.3333 in or 84.6667 mm, round in neither, so inches with three decimals are
  // expected.
  EXPECT_EQ(format_length(240), "3.333in");
}

}  // namespace
}  // namespace tagsmith::stock
