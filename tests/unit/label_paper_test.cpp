// Random labels read back off paper: every framed line the same width, every
// text where a reader expects it, the modes left off.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "print/printer.hpp"
#include "store/address_record.hpp"
#include "support/memory_printer.hpp"
#include "support/paper.hpp"

using testing_support::MemoryPrinter;

namespace tagsmith {
namespace {

using testing_support::Page;
using testing_support::Paper;
using testing_support::PaperLine;
using testing_support::print_on_paper;

std::string column_text(int n, char c = ' ') { return std::string(static_cast<std::size_t>(n), c); }
std::string glyph(std::uint8_t b) { return std::string(1, static_cast<char>(b)); }

// Printable ASCII and the high half: what a stored line can print.
char random_text_byte(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, (0x7E - 0x20 + 1) + (0xFF - 0x80 + 1) - 1);
  const int k = pick(rng);
  return static_cast<char>(k <= 0x7E - 0x20 ? 0x20 + k : 0x80 + (k - (0x7E - 0x20 + 1)));
}

// A stored line of 0 to 39 characters and its newline.
void random_line(std::mt19937& rng, char* field_text) {
  const int n = std::uniform_int_distribution<int>(0, 39)(rng);
  for (int i = 0; i < n; ++i) field_text[i] = random_text_byte(rng);
  field_text[n] = '\n';
  field_text[n + 1] = '\0';
}

AddressRecord random_form(std::mt19937& rng) {
  AddressRecord f;
  for (int k = 1; k <= 5; ++k) random_line(rng, field(f, k));
  return f;
}

std::string typed(const char* stored) {
  const std::string s(stored);
  return s.substr(0, s.find('\n'));
}

// The width as a reader states it: 50 columns while no counted first line
// (the header's and those of the records up to the chosen one) has more
// than 24 characters; from 25 characters on, two columns a character, two
// for the newline and four of margin: 56 for 25, 82 for 38.
int expected_length(const std::array<AddressRecord, kTableSlots>& addresses,
                    const AddressRecord& header, int chosen) {
  std::size_t longest = typed(header.line1).size();
  for (int i = 0; i <= chosen; ++i) {
    longest = std::max(longest, typed(addresses[static_cast<std::size_t>(i)].line1).size());
  }
  const int c = static_cast<int>(longest);
  return c <= 24 ? 50 : 2 * c + 6;
}

// Per character its columns on paper: "1" or "2".
std::string widths(const PaperLine& line) {
  std::string out;
  for (const auto& c : line.chars) out.push_back(c.double_width ? '2' : '1');
  return out;
}

void expect_normal_line(const PaperLine& line, const std::string& text, int length,
                        std::uint8_t v) {
  const int n = static_cast<int>(text.size());
  const int before = (length - n + 1) / 2;  // the larger half on the left
  const int after = (length - n) / 2;
  EXPECT_EQ(line.text(), glyph(v) + column_text(before) + text + column_text(after) + glyph(v));
  EXPECT_EQ(widths(line), column_text(length + 2, '1'));
}

void expect_double_line(const PaperLine& line, const std::string& text, int length,
                        std::uint8_t v) {
  const int n = static_cast<int>(text.size());
  const int left_fill = (length - 2 * n) / 2;
  std::string doubled;
  for (char c : text) doubled.append(2, c);
  EXPECT_EQ(line.text(), glyph(v) + column_text(left_fill + 1) + doubled +
                             column_text(left_fill - 1) + glyph(v));
  EXPECT_EQ(widths(line), column_text(1 + left_fill + 1, '1') + column_text(n, '2') +
                              column_text(left_fill, '1'));
}

// One label's page: seventeen lines, each framed one length + 2 columns wide.
void expect_label_page(const Page& page, const AddressRecord& header, const AddressRecord& record,
                       int length, const GlyphSet& g) {
  ASSERT_EQ(page.lines.size(), 17u);
  for (std::size_t i = 0; i < 16; ++i) {
    const PaperLine& line = page.lines[i];
    SCOPED_TRACE("printed line " + std::to_string(i + 1));
    EXPECT_EQ(line.columns(), length + 2);
    EXPECT_FALSE(line.double_width_at_end);
    EXPECT_TRUE(line.double_strike_at_end);
    for (const auto& c : line.chars) ASSERT_TRUE(c.double_strike);
  }
  EXPECT_TRUE(page.lines[16].chars.empty());
  EXPECT_TRUE(page.lines[16].double_strike_at_end);  // ESC H follows the blank line

  const std::uint8_t v = g.vertical;
  const auto& L = page.lines;
  EXPECT_EQ(L[0].text(), glyph(g.top_left) + column_text(length, static_cast<char>(g.horizontal)) +
                             glyph(g.top_right));
  EXPECT_EQ(L[1].text(), glyph(v) + "  FROM:" + column_text(length - 7) + glyph(v));
  expect_double_line(L[2], typed(header.line1), length, v);
  for (int k = 2; k <= 5; ++k)
    expect_normal_line(L[static_cast<std::size_t>(k) + 1], typed(field(header, k)), length, v);
  const std::string band = glyph(g.divider_left) +
                           column_text(length, static_cast<char>(g.divider_fill)) +
                           glyph(g.divider_right);
  EXPECT_EQ(L[7].text(), band);
  EXPECT_EQ(L[8].text(), band);
  EXPECT_EQ(L[9].text(), glyph(v) + "  TO:" + column_text(length - 5) + glyph(v));
  expect_double_line(L[10], typed(record.line1), length, v);
  for (int k = 2; k <= 5; ++k)
    expect_normal_line(L[static_cast<std::size_t>(k) + 9], typed(field(record, k)), length, v);
  EXPECT_EQ(L[15].text(), glyph(g.bottom_left) +
                              column_text(length, static_cast<char>(g.horizontal)) +
                              glyph(g.bottom_right));
}

void expect_clean_end(const Paper& paper) {
  EXPECT_TRUE(paper.problems.empty()) << paper.problems.front();
  EXPECT_TRUE(paper.unfinished.lines.empty()) << "lines fed after the last AddressRecord feed";
  EXPECT_TRUE(paper.pending.chars.empty()) << "characters after the last AddressRecord feed";
  EXPECT_FALSE(paper.double_strike);
  EXPECT_FALSE(paper.double_width);
}

TEST(LabelOnPaper, RandomRecordsOneLabelEach) {
  std::mt19937 rng(0x7A65);  // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so a failure replays
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const GlyphSet& g = round % 2 == 0 ? double_line_glyphs : single_line_glyphs;
    std::array<AddressRecord, kTableSlots> addresses;
    for (AddressRecord& f : addresses) clear_record(f);
    const int records = std::uniform_int_distribution<int>(1, 40)(rng);
    for (int i = 0; i < records; ++i) addresses[static_cast<std::size_t>(i)] = random_form(rng);
    const AddressRecord header = random_form(rng);
    const int chosen = std::uniform_int_distribution<int>(0, records - 1)(rng);

    const int length = expected_length(addresses, header, chosen);
    ASSERT_EQ(label_width(addresses.data(), &header, static_cast<std::int16_t>(chosen)), length);
    const Paper paper = print_on_paper(
        label_stream(g, addresses.data(), &header, static_cast<std::int16_t>(chosen)));

    ASSERT_EQ(paper.pages.size(), 1u);
    expect_clean_end(paper);
    expect_label_page(paper.pages[0], header, addresses[static_cast<std::size_t>(chosen)], length,
                      g);
    if (HasFailure()) return;  // one broken round says it all
  }
}

TEST(LabelOnPaper, LabelsInARowEachFillOnePage) {
  std::mt19937 rng(0x1DA);  // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so a failure replays
  std::array<AddressRecord, kTableSlots> addresses;
  for (AddressRecord& f : addresses) clear_record(f);
  for (int i = 0; i < 40; ++i) addresses[static_cast<std::size_t>(i)] = random_form(rng);
  const AddressRecord header = random_form(rng);

  std::vector<int> chosen;
  MemoryPrinter printer;
  for (int n = 0; n < 60; ++n) {
    chosen.push_back(std::uniform_int_distribution<int>(0, 39)(rng));
    printer.put(label_of(double_line_glyphs, addresses.data(), header, chosen.back()));
  }
  const Paper paper = print_on_paper(printer.bytes);
  ASSERT_EQ(paper.pages.size(), chosen.size());
  expect_clean_end(paper);
  for (std::size_t n = 0; n < chosen.size(); ++n) {
    SCOPED_TRACE("label " + std::to_string(n) + " of record " + std::to_string(chosen[n]));
    const int length = label_width(addresses.data(), &header, static_cast<std::int16_t>(chosen[n]));
    expect_label_page(paper.pages[n], header, addresses[static_cast<std::size_t>(chosen[n])],
                      length, double_line_glyphs);
    if (HasFailure()) return;
  }
}

// The interpreter itself, on streams written byte by byte.
TEST(PaperInterpreter, ReadsTheCommandsAsTheLabelUsesThem) {
  // ESC W's parameter is the space after it: no column, double width off.
  const Paper paper = print_on_paper(
      "\x1bG"
      "a\x1bW\x01"
      "bc\x1bW  d\n\n\x1bH\x0c");
  ASSERT_EQ(paper.pages.size(), 1u);
  ASSERT_EQ(paper.pages[0].lines.size(), 2u);
  const PaperLine& line = paper.pages[0].lines[0];
  EXPECT_EQ(line.text(), "abbcc d");
  EXPECT_EQ(line.bytes(), "abc d");
  EXPECT_EQ(line.columns(), 7);
  EXPECT_EQ(widths(line), "12211");
  EXPECT_TRUE(line.double_strike_at_end);
  EXPECT_TRUE(paper.pages[0].lines[1].chars.empty());
  EXPECT_FALSE(paper.double_strike);
  EXPECT_TRUE(paper.problems.empty());
}

TEST(PaperInterpreter, ParameterBitZeroDecidesAndAnyByteIsAParameter) {
  struct Case {
    std::string stream;
    std::string text;
    bool wide_at_end;
  };
  const std::vector<Case> cases = {
      {std::string("\x1bW1x", 4), "xx", true},  // '1' has bit 0 set
      {std::string("\x1bW0x", 4), "x", false},  // '0' has it clear
      {std::string("\x1bW\x03x", 4), "xx", true},
      {std::string("\x1bW\nx", 4), "x", false},  // even LF is only the parameter
      {std::string("\x1bW\x01x\x1bW\x00y", 8), "xxy", false},
  };
  for (const Case& c : cases) {
    const Paper paper = print_on_paper(c.stream);
    EXPECT_EQ(paper.pending.text(), c.text);
    EXPECT_EQ(paper.double_width, c.wide_at_end);
    EXPECT_TRUE(paper.unfinished.lines.empty());
  }
}

TEST(PaperInterpreter, ReportsUnknownAndCutShortCommands) {
  EXPECT_EQ(print_on_paper("\x1b@x").problems.size(), 1u);
  EXPECT_EQ(print_on_paper("x\x1b").problems.size(), 1u);
  EXPECT_EQ(print_on_paper("x\x1bW").problems.size(), 1u);
  // A form feed prints what is still held before the page goes.
  const Paper paper = print_on_paper(
      "ab\x0c"
      "c");
  ASSERT_EQ(paper.pages.size(), 1u);
  ASSERT_EQ(paper.pages[0].lines.size(), 1u);
  EXPECT_EQ(paper.pages[0].lines[0].text(), "ab");
  EXPECT_EQ(paper.pending.text(), "c");
}

}  // namespace
}  // namespace tagsmith
