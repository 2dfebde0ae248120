// The label model drawn two ways: its picture built from the model, and
// its printer bytes read back by the printer-stream interpreter. They must
// put the same cells on paper.
#include "label/label_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "label/glyphs.hpp"
#include "render/label_page.hpp"
#include "render/stream.hpp"

namespace tagsmith {
namespace {

using render::Cell;
using render::Page;

// Rows without the cells nothing was printed in at their ends, and without
// empty rows at the bottom: the interpreter makes room a cell ahead.
Page trimmed(Page page) {
  for (auto& row : page.rows) {
    while (!row.empty() && row.back() == Cell{}) row.pop_back();
  }
  while (!page.rows.empty() && page.rows.back().empty()) page.rows.pop_back();
  return page;
}

std::string describe(const Cell& c) {
  return "byte " + std::to_string(c.byte) + (c.double_width ? " wide" : "") +
         (c.covered ? " covered" : "") + (c.bold ? " bold" : "") +
         (c.underline ? " underline" : "") + (c.italic ? " italic" : "") +
         (c.text != 0 ? " text U+" + std::to_string(static_cast<unsigned>(c.text)) : "");
}

::testing::AssertionResult same_cells(const Page& expected, const Page& actual) {
  const Page a = trimmed(expected), b = trimmed(actual);
  if (a.rows.size() != b.rows.size()) {
    return ::testing::AssertionFailure()
           << a.rows.size() << " rows from the bytes, " << b.rows.size() << " from the model";
  }
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    const auto& x = a.rows[r];
    const auto& y = b.rows[r];
    for (std::size_t c = 0; c < std::max(x.size(), y.size()); ++c) {
      const Cell none{};
      const Cell& p = c < x.size() ? x[c] : none;
      const Cell& q = c < y.size() ? y[c] : none;
      if (!(p == q)) {
        return ::testing::AssertionFailure()
               << "row " << r << ", column " << c << ": " << describe(p) << " from the bytes, "
               << describe(q) << " from the model";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The page the interpreter makes of the label's bytes: one, with print on it.
Page interpreted(const Label& label) {
  render::Interpretation printed = render::interpret(escp_bytes(label));
  EXPECT_FALSE(printed.cut_short);
  EXPECT_EQ(printed.unknown_commands, 0u);
  EXPECT_EQ(printed.pages.size(), 1u);
  return printed.pages.empty() ? Page{} : printed.pages.front();
}

std::string letters(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('A' + i % 26));
  return out;
}

std::string bytes_from(int first, int count) {
  std::string out;
  for (int b = first; b < first + count; ++b) out.push_back(static_cast<char>(b));
  return out;
}

LabelLines lines(std::vector<std::string> bytes) {
  LabelLines out;
  for (std::size_t k = 0; k < bytes.size() && k < out.size(); ++k) {
    out[k] = line_of_bytes(bytes[k]);
  }
  return out;
}

struct LinesCase {
  const char* name;
  LabelLines from;
  LabelLines to;
};

std::vector<LinesCase> line_cases() {
  return {
      {"Example", lines({"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""}),
       lines({"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""})},
      {"EmptyLines", lines({"", "", "", "", ""}), lines({"", "", "", "", ""})},
      {"OneCharacter", lines({"A", "B", "", "C", ""}), lines({"", "D", "E", "", "F"})},
      // Letters, box drawing and symbols of code page 437, first lines too.
      {"CodePageLetters",
       lines({"\x80\x81\x82\x8E\x99\x9A", bytes_from(0x80, 32), bytes_from(0xA0, 32),
              bytes_from(0xC0, 32), bytes_from(0xE0, 32)}),
       lines({"M\x81NCHEN \xE1", "\x84\x94\x81\xE1", "\xFE\xFD\xF8", "", "\xB0\xB1\xB2\xDB"})},
      {"Widest", lines({letters(39), letters(39), letters(39), letters(39), letters(39)}),
       lines({letters(39), letters(39), letters(39), letters(39), letters(39)})},
      {"OddAndEvenLengths", lines({letters(24), letters(25), letters(26), letters(1), letters(2)}),
       lines({letters(25), letters(38), letters(3), letters(4), letters(39)})},
  };
}

struct GlyphCase {
  const char* name;
  const GlyphSet* glyphs;
};

const GlyphCase kGlyphs[] = {{"DoubleLine", &double_line_glyphs},
                             {"SingleLine", &single_line_glyphs}};

TEST(LabelModel, PictureEqualsTheInterpretedBytesAtTheRulesWidth) {
  for (const GlyphCase& g : kGlyphs) {
    for (const LinesCase& c : line_cases()) {
      for (const std::size_t earlier : {std::size_t{0}, std::size_t{30}, std::size_t{39}}) {
        SCOPED_TRACE(std::string(g.name) + " " + c.name + ", widest earlier " +
                     std::to_string(earlier));
        const Label label = make_label(*g.glyphs, c.from, c.to, earlier);
        EXPECT_TRUE(same_cells(interpreted(label), render::label_page(label)));
      }
    }
  }
}

TEST(LabelModel, PictureEqualsTheInterpretedBytesAtEveryWidthFrom1To80) {
  for (const GlyphCase& g : kGlyphs) {
    for (const LinesCase& c : line_cases()) {
      for (int width = 1; width <= 80; ++width) {
        SCOPED_TRACE(std::string(g.name) + " " + c.name + ", width " + std::to_string(width));
        Label label = make_label(*g.glyphs, c.from, c.to);
        label.width = width;
        ASSERT_TRUE(same_cells(interpreted(label), render::label_page(label)));
      }
    }
  }
}

TEST(LabelModel, ThePageIsTheLabelsRowsAndWidth) {
  const Label label = make_label(double_line_glyphs, line_cases()[0].from, line_cases()[0].to);
  const Page page = render::label_page(label);
  ASSERT_EQ(page.rows.size(), static_cast<std::size_t>(kRows));
  for (const auto& row : page.rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(52));
  EXPECT_EQ(page.columns(), 52);
  EXPECT_EQ(page.row_count(), kRows);
  // The FROM header's first line is double width: J of JOHN SMITH at 17.
  const Cell& j = page.rows[static_cast<std::size_t>(kToRow)][17];
  EXPECT_EQ(j.byte, 'J');
  EXPECT_TRUE(j.double_width);
  EXPECT_TRUE(page.rows[static_cast<std::size_t>(kToRow)][18].covered);
  EXPECT_EQ(page.rows[static_cast<std::size_t>(kFromRow + 1)][21].byte, '1');
}

// Where the code page lacks a character the bytes hold '?', and the
// picture draws the character as typed there; nowhere else.
TEST(LabelModel, CharactersTheCodePageLacksAreDrawnAsTyped) {
  LabelLines to = lines({"", "", "", "", ""});
  to[0] = typed_line(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA",
      "?\xA2"
      "d?");                                                       // Łódź
  to[2] = typed_line("\xC3\x98resund \xE2\x82\xAC", "?resund ?");  // Øresund €
  const Label label = make_label(double_line_glyphs, lines({"ACME"}), to);
  const Page model = render::label_page(label);

  // Apart from the text, the cells are the bytes' own.
  Page bare = model;
  std::vector<std::pair<std::size_t, std::size_t>> drawn;
  for (std::size_t r = 0; r < bare.rows.size(); ++r) {
    for (std::size_t c = 0; c < bare.rows[r].size(); ++c) {
      if (bare.rows[r][c].text != 0) drawn.emplace_back(r, c);
      bare.rows[r][c].text = 0;
    }
  }
  EXPECT_TRUE(same_cells(interpreted(label), bare));

  // Łódź at width 50, double width: 22 spaces after the border, so Ł at
  // column 23, ó 25, d 27, ź 29; Øresund € (normal): 21 spaces, Ø at 22,
  // € at 30.
  const std::size_t first = kToRow, third = kToRow + 2;
  const std::vector<std::pair<std::size_t, std::size_t>> want = {
      {first, 23}, {first, 29}, {third, 22}, {third, 30}};
  EXPECT_EQ(drawn, want);
  EXPECT_EQ(model.rows[first][23].text, U'\u0141');
  EXPECT_EQ(model.rows[first][29].text, U'\u017A');
  EXPECT_EQ(model.rows[third][22].text, U'\u00D8');
  EXPECT_EQ(model.rows[third][30].text, U'\u20AC');
  EXPECT_EQ(model.rows[first][25].byte, 0xA2);  // ó is in the code page
}

// A transliterated line (its text and bytes do not pair up) shows its bytes.
TEST(LabelModel, ALineWhoseTextAndBytesDoNotPairShowsItsBytes) {
  LabelLines to = lines({"", "", "", "", ""});
  to[1] = typed_line("\xC5\x92uvre", "OEuvre");  // Œuvre
  const Label label = make_label(double_line_glyphs, lines({"ACME"}), to);
  EXPECT_TRUE(same_cells(interpreted(label), render::label_page(label)));
}

// A line holding printer controls (from a data file) is drawn as the
// printer acts on them.
TEST(LabelModel, PrinterControlsInALineAreDrawnAsThePrinterActsOnThem) {
  const Label label = make_label(double_line_glyphs, lines({"ACME", "A\rB", "\x1a\x7f", "\t1"}),
                                 lines({"J\x1BW\x01S", "X\bY"}));
  EXPECT_TRUE(same_cells(interpreted(label), render::label_page(label)));
}

struct WidthCase {
  std::size_t widest;
  int width;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.widest << " bytes"; }

class WidthRuleFor : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthRuleFor, TwiceTheStoredLineAndFourOr50) {
  EXPECT_EQ(label_width_for(GetParam().widest), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Widths, WidthRuleFor,
                         ::testing::Values(WidthCase{0, 50}, WidthCase{1, 50}, WidthCase{24, 50},
                                           WidthCase{25, 56}, WidthCase{26, 58}, WidthCase{38, 82},
                                           WidthCase{39, 84}),
                         [](const auto& info) {
                           return std::to_string(info.param.widest) + "Bytes";
                         });

TEST(LabelModel, TheWidestFirstLineOfHeaderAddressAndEarlierAddressesSetsTheWidth) {
  const LabelLines short_from = lines({"ACME"});
  EXPECT_EQ(make_label(double_line_glyphs, short_from, lines({"JOHN"})).width, 50);
  EXPECT_EQ(make_label(double_line_glyphs, lines({letters(28)}), lines({"JOHN"})).width, 62);
  EXPECT_EQ(make_label(double_line_glyphs, short_from, lines({letters(28)})).width, 62);
  EXPECT_EQ(make_label(double_line_glyphs, short_from, lines({"JOHN"}), 28).width, 62);
  // Only first lines count.
  EXPECT_EQ(
      make_label(double_line_glyphs, lines({"A", letters(39)}), lines({"J", letters(39)})).width,
      50);
}

}  // namespace
}  // namespace tagsmith
