// Labels drawn from their text: the one text size of a run, the floor
// below which it is refused, the shipping label's sender; and barcodes in
// modules with their quiet zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layouts/barcode.hpp"
#include "layouts/label_text.hpp"
#include "layouts/text_layout.hpp"
#include "stock/builtin_stock.hpp"

namespace tagsmith::layouts {
namespace {

// Every character half a text size wide: a 20-character line is 10 em.
double half_em(const std::string& text) { return 0.5 * static_cast<double>(text.size()); }

stock::Stock cell_of(double width, double height) {
  stock::Stock s;
  s.name = "test";
  s.page = {width, height};
  s.label = {width, height};
  s.pitch_x = width;
  s.pitch_y = height;
  s.padding = 4.5;
  return s;
}

LabelText address(std::vector<std::string> lines) {
  LabelText label;
  label.recipient = std::move(lines);
  return label;
}

TEST(TextLayout, OneSizeForTheRunSetByTheLabelThatNeedsTheSmallest) {
  // 189 x 72 pt (2 5/8 x 1 in) less 4.5 pt padding: 180 x 63 pt.
  const stock::Stock s = cell_of(189, 72);
  const std::vector<LabelText> run = {
      address({"AB", "CD"}),                   // 63 / 2.4 = 26.25 pt by height
      address({"RIVERTON WY 82501 US", "X"}),  // 180 / 10 = 18 pt by width
      address({"A"}),                          // 36 pt at most
  };
  const RunFit fit = fit_run(Kind::address, run, s, half_em);
  EXPECT_EQ(fit.refused, "");
  EXPECT_DOUBLE_EQ(fit.sizes.main, 18.0);
}

TEST(TextLayout, ALabelThatFitsAtNoSizeThatReadsIsRefusedNamingItsRowAndTemplateLine) {
  const stock::Stock s = cell_of(50, 30);  // 41 x 21 pt inside
  // One word of 8 em: 41 / 8 = 5.1 pt, and no space to wrap at.
  LabelText label = address({"NORTH", "0123456789012345"});
  label.where = "row 4";
  label.lines = {1, 3};  // the template's line 2 was empty
  label.templated = true;
  EXPECT_EQ(fit_run(Kind::address, {address({"AB"}), label}, s, half_em).refused,
            "row 4, --line3: \"0123456789012345\" does not fit a label of stock test even wrapped "
            "at its spaces and at 6.0 pt, the smallest that reads; choose larger labels, or "
            "shorten the line");
  // Too many lines: 21 pt holds two at 6 pt, and the third has no room.
  LabelText tall = address({"A", "B", "C"});
  tall.where = "entry 2";
  EXPECT_EQ(fit_run(Kind::address, {tall}, s, half_em).refused.substr(0, 20),
            "entry 2, line3: \"C\" ");
  LabelText from;
  from.from = {"0123456789012345"};
  from.where = "the FROM header";
  const RunFit refused = fit_run(Kind::return_address, {from}, s, half_em);
  EXPECT_EQ(refused.refused.rfind("the FROM header, line1: \"0123456789012345\" does not fit", 0),
            0u)
      << refused.refused;
}

TEST(TextLayout, TheRunsSizeIsSetByFiveLinesOf39CharactersAndALongerLabelWrapsOrShrinks) {
  const stock::Stock s = cell_of(288, 144);  // 279 x 135 pt inside
  const std::string sixty = "Flat 12, Kensington Court Mansions 35 Kensington High Street";
  ASSERT_EQ(sixty.size(), 60u);
  LabelText six = address(
      {"Ada Lovelace", "Analytical Engines Ltd", sixty, "London", "W8 7BA", "United Kingdom"});
  const RunFit fit = fit_run(Kind::address, {address({"JOHN SMITH"}), six}, s, half_em);
  EXPECT_EQ(fit.refused, "");
  // Its first 39 characters (19.5 em) set the run, not its 30 em; the
  // height of five lines (135 / 6 = 22.5 pt) does not bind.
  EXPECT_DOUBLE_EQ(fit.sizes.main, 279 / 19.5);
}

TEST(TextLayout, ALineWiderThanTheRoomWrapsAtASpaceWhileTheLinesFitBelow) {
  // 40 pt wide, at 10 pt: 4 em, or 8 half-em characters.
  const SetText roomy = set_text({"AAAA BBBB CCCC", "DD"}, 40, 100, 10, half_em);
  EXPECT_EQ(roomy.lines, (std::vector<std::string>{"AAAA", "BBBB", "CCCC", "DD"}));
  EXPECT_DOUBLE_EQ(roomy.size, 10);
  EXPECT_FALSE(roomy.unfit);
}

TEST(TextLayout, WithNoRoomBelowTheLabelIsSetSmallerAsLargeAsItFits) {
  // 30 pt high holds two lines at 10 pt; three at 30 / 3.6 = 8.33 pt, where
  // 4.8 em take "AAAA BBBB" (4.5 em) on one line.
  const SetText tight = set_text({"AAAA BBBB CCCC", "DD"}, 40, 30, 10, half_em);
  EXPECT_EQ(tight.lines, (std::vector<std::string>{"AAAA BBBB", "CCCC", "DD"}));
  EXPECT_LE(tight.size, 30 / 3.6);
  EXPECT_GT(tight.size, 30 / 3.6 - 0.05);
  EXPECT_FALSE(tight.unfit);
}

TEST(TextLayout, WhatFitsAtNoSizeThatReadsNamesItsLine) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::size_t unfit;
  } cases[] = {
      {"a word wider than the room at 6 pt", {"OK", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, 1},
      // 30 pt holds four lines at 6 pt (7.2 pt each).
      {"a fifth line below the foot", {"A", "B", "C", "D", "E", "F"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SetText set = set_text(c.lines, 40, 30, 10, half_em);
    ASSERT_TRUE(set.unfit);
    EXPECT_EQ(*set.unfit, c.unfit);
  }
}

TEST(TextLayout, TheShippingSenderIsSmallAndTheRecipientTakesTheRest) {
  const stock::Stock s = cell_of(288, 432);  // 4 x 6 in
  LabelText label = address({"JOHN SMITH", "45 OAK AVE", "RIVERTON WY 82501"});
  label.from = {"ACME TOOLS", "1 FORGE RD", "SPRINGFIELD IL 62701"};
  const RunFit fit = fit_run(Kind::shipping, {label}, s, half_em);
  EXPECT_EQ(fit.refused, "");
  EXPECT_DOUBLE_EQ(fit.sizes.from, kFromText);
  // 279 pt wide / 8.5 em: the width sets it, the 36 pt cap does not.
  EXPECT_DOUBLE_EQ(fit.sizes.main, 279 / 8.5);
  EXPECT_GE(fit.sizes.main, 14.0);
}

TEST(TextLayout, LayoutNamesAsTheOptionTakesThem) {
  EXPECT_EQ(kind_named("framed"), Kind::framed);
  EXPECT_EQ(kind_named("address"), Kind::address);
  EXPECT_EQ(kind_named("shipping"), Kind::shipping);
  EXPECT_EQ(kind_named("return"), Kind::return_address);
  EXPECT_EQ(kind_named("fancy"), std::nullopt);
}

TEST(LabelText, CodePage437BytesAsTheirGlyphsAndEmptyLinesClosedUp) {
  AddressRecord record{};
  clear_record(record);
  std::snprintf(record.line1, kFieldSize, "M\x81LLER\n");  // 0x81 is u with diaeresis
  std::snprintf(record.line3, kFieldSize, "BONN\n");
  const AddressText text = address_text(record);
  EXPECT_EQ(text.lines, (std::vector<std::string>{"M\xc3\xbcLLER", "BONN"}));
  EXPECT_EQ(text.numbers, (std::vector<int>{1, 3}));
  EXPECT_EQ(text_lines(record), text.lines);
  book::Lines lines{"A", " ", "", "B"};
  EXPECT_EQ(address_text(lines).numbers, (std::vector<int>{1, 4}));
}

// The first and last bar's distance from the symbol's edges, in modules.
std::pair<double, double> margins(const Symbol& s) {
  double left = s.width, right = 0;
  for (const Bar& b : s.bars) {
    left = std::min(left, b.x);
    right = std::max(right, b.x + b.width);
  }
  return {left, s.width - right};
}

TEST(Barcode, EachSymbologyKeepsItsQuietZone) {
  const struct {
    Symbology symbology;
    double quiet;
    double modules;  // the symbol itself, quiet zone left out
  } cases[] = {
      // Code 128 "12": start C, one pair, check, stop: 11 + 11 + 11 + 13.
      {Symbology::code128, 10, 46},
      {Symbology::qr, 4, 21},          // version 1
      {Symbology::datamatrix, 1, 10},  // the smallest square
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(symbology_name(c.symbology));
    const Encoded e = encode(c.symbology, "12");
    ASSERT_TRUE(e.symbol) << e.refused;
    EXPECT_DOUBLE_EQ(e.symbol->width, c.modules + 2 * c.quiet);
    const auto [left, right] = margins(*e.symbol);
    EXPECT_DOUBLE_EQ(left, c.quiet);
    EXPECT_DOUBLE_EQ(right, c.quiet);
  }
}

TEST(Barcode, ModulesAsWideAsTheRoomAllowsWithinTheRuleAndNoneBelowIt) {
  const Encoded e = encode(Symbology::code128, "12");  // 66 modules
  ASSERT_TRUE(e.symbol);
  const double mm = 72 / 25.4;
  const auto roomy = fit_symbol(*e.symbol, 200, 100);
  ASSERT_TRUE(roomy);
  EXPECT_DOUBLE_EQ(roomy->module, 0.5 * mm);  // the widest the rule takes
  EXPECT_DOUBLE_EQ(roomy->bar_height, 6.35 * mm);
  const auto tight = fit_symbol(*e.symbol, 66 * 0.3 * mm, 100);
  ASSERT_TRUE(tight);
  EXPECT_NEAR(tight->module, 0.3 * mm, 1e-9);
  EXPECT_FALSE(fit_symbol(*e.symbol, 66 * 0.24 * mm, 100));  // modules under 0.25 mm
  EXPECT_FALSE(fit_symbol(*e.symbol, 200, 6 * mm));          // bars under 6.35 mm
}

TEST(Barcode, DataASymbologyCannotHoldIsRefusedWithZintsReason) {
  const Encoded wide = encode(Symbology::code128, "\xe6\x97\xa5");  // not Latin-1
  EXPECT_FALSE(wide.symbol);
  EXPECT_EQ(wide.refused.rfind("Code 128 cannot encode \"\xe6\x97\xa5\": ", 0), 0u) << wide.refused;
  const Encoded long_qr = encode(Symbology::qr, std::string(8000, '7'));
  EXPECT_FALSE(long_qr.symbol);
  EXPECT_EQ(encode(Symbology::qr, "").refused, "there is nothing to encode");
}

}  // namespace
}  // namespace tagsmith::layouts
