// Label bytes as they leave for the printer, written out by hand.
#include "label/label.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "label/glyphs.hpp"
#include "label_programs/label_program.hpp"
#include "store/address_record.hpp"
#include "support/example_label.hpp"

namespace tagsmith {
namespace {

using testing_support::example_label;
using testing_support::Frame;
using testing_support::kDoubleFrame;
using testing_support::kSingleFrame;

// Checks the bytes of a label, first in parts and then whole: the width rule, one framed text
// line, the divider, and complete labels in both glyph sets. record() turns typed strings into
// stored fields, Table holds the address slots, and label_in() or label_of() draws the chosen slot
// together with the header record. lines_of() cuts the stream at its newlines so that a test can
// compare single lines, and same_bytes() shows where two strings first differ. Expected lines are
// put together from spaces(), repeated(), byte() and the ESC constants.
const std::string kWideOn =
    "\x1b"
    "W"
    "\x01";
const std::string kWideOff =
    "\x1b"
    "W";  // its parameter is the next space
const std::string kStart =
    "\x1b"
    "G";  // before the top frame line

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string repeated(int n, std::uint8_t byte) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(byte));
}
std::string byte(std::uint8_t b) { return std::string(1, static_cast<char>(b)); }

// A stored line: the typed text and its newline.
void store(char* field_text, std::string_view typed) {
  // 39 characters, the newline and the closing NUL take 41 bytes. The fatal assertion returns from
  // store() alone, so a longer line leaves its field untouched and marks the test failed, but the
  // test goes on.
  ASSERT_LE(typed.size(), 39u);
  std::memcpy(field_text, typed.data(), typed.size());
  field_text[typed.size()] = '\n';
  field_text[typed.size() + 1] = '\0';
}

AddressRecord record(std::initializer_list<std::string_view> typed) {
  AddressRecord f;
  // Clearing comes first, so lines that are not given keep their cleared state, which prints as an
  // empty line just as a typed empty string does. Fields are numbered from 1.
  clear_record(f);
  int k = 1;
  for (std::string_view line : typed) store(field(f, k++), line);
  return f;
}

// n distinct printable characters.
std::string text_of(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('A' + i % 26));
  return out;
}

struct Table {
  Table() {
    for (AddressRecord& f : slots) clear_record(f);
  }
  std::array<AddressRecord, kTableSlots> slots;
};

std::string label_in(const GlyphSet& glyphs, const Table& table, const AddressRecord& header,
                     int chosen) {
  // chosen is a slot index from 0. The pointer is to the first slot, not the chosen one, because
  // the width also depends on the slots before it.
  return label_stream(glyphs, table.slots.data(), &header, static_cast<std::int16_t>(chosen));
}

// tagsmt32's label: the whole labels below are drawn in its frame.
std::string label_of(const Table& table, const AddressRecord& header, int chosen) {
  return label_in(double_line_glyphs, table, header, chosen);
}

// Mode 0 is the double-width line, any other the normal one.
std::string printline_bytes(const char* line, int length, int mode) {
  std::string out;
  // The bytes end with the right border and a newline. The left border is not part of them, which
  // is why expected lines of whole labels start with a border and those of PrintLine do not.
  append_framed_line(out, double_line_glyphs, line, length,
                     mode == 0 ? LineStyle::double_width : LineStyle::normal);
  return out;
}

// The printed lines of a label, each without its LF.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // What follows the last newline is kept too, even when empty. A label has 17 newlines and so
  // gives 18 entries.
  for (std::size_t at; (at = bytes.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(bytes.substr(start, at - start));
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

std::string hex_around(const std::string& bytes, std::size_t at) {
  std::string out;
  // The window runs from 8 bytes before the position to 7 after it. Near the start it is cut at 0,
  // since at - 8 would wrap around in an unsigned size.
  const std::size_t from = at < 8 ? 0 : at - 8;
  for (std::size_t i = from; i < bytes.size() && i < at + 8; ++i) {
    char cell[8];
    // The cast to unsigned char matters where char is signed: 0xBA would otherwise widen to
    // FFFFFFBA and be cut short by the 8-byte cell.
    std::snprintf(cell, sizeof cell, i == at ? "[%02X]" : " %02X ",
                  static_cast<unsigned char>(bytes[i]));
    out += cell;
  }
  return out;
}

// Equal bytes, or where they first differ, in hex.
::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // When one string is the beginning of the other, the loop stops at the shorter one's end. The
  // sizes then tell the difference, and the shorter dump has no bracketed byte.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << expected.size() << " (expected) and "
                                       << actual.size() << " (actual), first difference at byte "
                                       << at << "\n  expected:" << hex_around(expected, at)
                                       << "\n  actual:  " << hex_around(actual, at);
}

struct GlyphCase {
  const char* name;
  const GlyphSet* program_set;
  Frame frame;
};

// GoogleTest finds this through the argument's namespace and prints the case name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class ExampleLabel : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(ExampleLabel, MatchesTheByteTable) {
  Table table;
  table.slots[0] = record({"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""});
  const AddressRecord header = record({"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""});

  const std::string expected = example_label(GetParam().frame);
  // At width 50 the sum is 55 bytes for ESC G and the top frame line, 13 lines of 53, then 45 and
  // 49 for the two double-width lines, a lone newline and the 3 closing bytes. Both frames give
  // the same count.
  ASSERT_EQ(expected.size(), 842u);  // the table's own count
  EXPECT_TRUE(same_bytes(expected, label_in(*GetParam().program_set, table, header, 0)));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ExampleLabel,
                         ::testing::Values(GlyphCase{"tagsmt32", &double_line_glyphs, kDoubleFrame},
                                           GlyphCase{"tagsmt3", &single_line_glyphs, kSingleFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphSelection, EachProgramDrawsInItsOwnFrame) {
  Table table;
  table.slots[0] = record({"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""});
  const AddressRecord header = record({"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""});
  EXPECT_STREQ(kTagsmt32.name, "tagsmt32");
  EXPECT_TRUE(
      same_bytes(example_label(kDoubleFrame), label_in(kTagsmt32.glyphs, table, header, 0)));
  EXPECT_STREQ(kTagsmt3.name, "tagsmt3");
  EXPECT_TRUE(same_bytes(example_label(kSingleFrame), label_in(kTagsmt3.glyphs, table, header, 0)));
}

// ---------------------------------------------------------------------------
// The width rule.

struct WidthCase {
  const char* name;
  int header_chars;
  std::vector<int> first_line_chars;  // records 0, 1, ...
  int chosen;
  int length;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class WidthRule : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthRule, CountsHeaderAndRecordsUpToTheSelectedOne) {
  const WidthCase& c = GetParam();
  Table table;
  for (std::size_t i = 0; i < c.first_line_chars.size(); ++i) {
    table.slots[i] = record({text_of(c.first_line_chars[i]), "X"});
  }
  const AddressRecord header = record({text_of(c.header_chars), "X"});
  EXPECT_EQ(label_width(table.slots.data(), &header, static_cast<std::int16_t>(c.chosen)),
            c.length);

  // The label is drawn at that width: top frame and bottom frame.
  const std::vector<std::string> lines = lines_of(label_of(table, header, c.chosen));
  ASSERT_GE(lines.size(), 16u);
  // Length counts the columns between the borders, which add 2. The first line also carries the 2
  // bytes of ESC G, so at 50 it has 54 bytes and the bottom frame, entry 15, has 52.
  EXPECT_EQ(lines[0].size(), kStart.size() + static_cast<std::size_t>(c.length) + 2);
  EXPECT_EQ(lines[1].size(), static_cast<std::size_t>(c.length) + 2);
  EXPECT_EQ(lines[15].size(), static_cast<std::size_t>(c.length) + 2);
}

// While the widest first line has up to 24 characters the width stays 50; from 25 on it is twice
// the characters plus 6, so 25 gives 56, 28 gives 62 and 39 gives 84. The header and the slots up
// to the chosen one count, later slots do not. In WidestOfSeveral 35 beats 30, 26 and 10 and gives
// 76.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthRule,
    ::testing::Values(WidthCase{"EmptyFirstLines", 0, {0}, 0, 50},
                      WidthCase{"Header24", 24, {3}, 0, 50}, WidthCase{"Header25", 25, {3}, 0, 56},
                      WidthCase{"Header26", 26, {3}, 0, 58}, WidthCase{"Header38", 38, {3}, 0, 82},
                      WidthCase{"Header39Longest", 39, {3}, 0, 84},
                      WidthCase{"Selected24", 3, {24}, 0, 50},
                      WidthCase{"Selected25", 3, {25}, 0, 56},
                      WidthCase{"Selected38", 3, {38}, 0, 82},
                      WidthCase{"SelectedWiderThanAllBefore", 5, {5, 28}, 1, 62},
                      WidthCase{"EarlierRecordWidensLaterLabel", 5, {28, 5}, 1, 62},
                      WidthCase{"EarlierRecordOwnLabel", 5, {28, 5}, 0, 62},
                      WidthCase{"LaterRecordNotCounted", 5, {5, 28}, 0, 50},
                      WidthCase{"RecordsPastSelectedNotCounted", 5, {5, 5, 38}, 1, 50},
                      WidthCase{"WidestOfSeveral", 30, {26, 35, 10}, 2, 76}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WidthRuleLines, OnlyFirstLinesAreMeasured) {
  Table table;
  // The other lines print at normal width, so even 39 characters fit within 50 and need no
  // widening; only first lines are doubled.
  table.slots[0] = record({"JOHN", text_of(39), text_of(39), text_of(39), text_of(39)});
  const AddressRecord header = record({"ACME", text_of(39), text_of(39), text_of(39), text_of(39)});
  EXPECT_EQ(label_width(table.slots.data(), &header, 0), 50);
}

// ---------------------------------------------------------------------------
// One framed text line: fills around the text, border, LF.

struct LineCase {
  const char* name;
  std::string stored;  // the field as stored, newline included
  int length;
  int mode;
  int before;  // spaces written before the text
  // For double width this includes the one space that ESC W takes as its parameter, so the paper
  // shows one column less on the right.
  int after;   // spaces written after it
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class PrintLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PrintLine, WritesFillTextFillAndBorder) {
  const LineCase& c = GetParam();
  const std::string text = c.stored.substr(0, c.stored.find('\n'));
  const std::string body = c.mode == 0 ? kWideOn + text + kWideOff : text;
  const std::string expected = spaces(c.before) + body + spaces(c.after) + byte(0xBA) + "\n";
  EXPECT_TRUE(same_bytes(expected, printline_bytes(c.stored.c_str(), c.length, c.mode)));
}

std::string high_bytes(int from, int count) {
  std::string out;
  // The counter is an int so that it can reach 256 after 0xFF; a single byte would wrap to 0 and
  // the loop would not end.
  for (int b = from; b < from + count; ++b) out.push_back(static_cast<char>(b));
  return out;
}

// Normal text of 11 characters at 50 leaves 39 columns, split 20 and 19. Doubled text takes two
// columns a character: 14 characters leave 22, whose half is 11, giving 12 spaces before and 11
// after. ESC W takes one of the 11, so 12 + 28 + 10 fills the 50. A stored field without even a
// newline counts as one character less than empty, so 51 spaces are split 26 and 25.
INSTANTIATE_TEST_SUITE_P(
    Fills, PrintLine,
    ::testing::Values(
        // Normal lines at 50: the larger half of an odd fill goes left.
        LineCase{"Normal10", "12 MAIN ST\n", 50, 5, 20, 20},
        LineCase{"Normal11", "SPRINGFIELD\n", 50, 5, 20, 19},
        LineCase{"Normal4", "ABCD\n", 50, 5, 23, 23}, LineCase{"NormalEmpty", "\n", 50, 5, 25, 25},
        LineCase{"Normal8", "RIVERTON\n", 50, 5, 21, 21},
        // No newline at all: nothing printed, the fills still follow the arithmetic.
        LineCase{"StoredLengthZero", "", 50, 5, 26, 25},
        LineCase{"Normal10At56", "45 OAK AVE\n", 56, 5, 23, 23},
        LineCase{"AnyNonZeroModeIsNormal", "12 MAIN ST\n", 50, 1, 20, 20},
        LineCase{"Normal39At50", text_of(39) + "\n", 50, 5, 6, 5},
        LineCase{"Normal39At84", text_of(39) + "\n", 84, 5, 23, 22},
        // Double width: the first space after ESC W is its parameter.
        LineCase{"Double14", "ACME SUPPLY CO\n", 50, 0, 12, 11},
        LineCase{"Double10", "JOHN SMITH\n", 50, 0, 16, 15},
        LineCase{"Double24TouchesBorder", text_of(24) + "\n", 50, 0, 2, 1},
        LineCase{"Double28At62", "A VERY LONG COMPANY NAME LTD\n", 62, 0, 4, 3},
        LineCase{"Double39At84", text_of(39) + "\n", 84, 0, 4, 3},
        // Bytes pass unchanged, never through a format.
        LineCase{"PercentSign", "100% COTTON\n", 50, 5, 20, 19},
        LineCase{"FormatDirectives", "%s%d%n%%\n", 50, 5, 21, 21},
        LineCase{"PercentDoubleWidth", "100% COTTON\n", 50, 0, 15, 14},
        LineCase{"High80To9F", high_bytes(0x80, 32) + "\n", 50, 5, 9, 9},
        LineCase{"HighA0ToBF", high_bytes(0xA0, 32) + "\n", 50, 5, 9, 9},
        LineCase{"HighC0ToDF", high_bytes(0xC0, 32) + "\n", 82, 0, 10, 9},
        LineCase{"HighE0ToFF", high_bytes(0xE0, 32) + "\n", 82, 0, 10, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DividerTest, TwoBandLinesAtTheGivenWidth) {
  const std::string band = byte(0xCC) + repeated(58, 0xCD) + byte(0xB9) + "\n";
  std::string out;
  append_divider(out, double_line_glyphs, 58);
  EXPECT_TRUE(same_bytes(band + band, out));
}

// ---------------------------------------------------------------------------
// Whole labels beyond the example.

TEST(LabelTest, SelectedRecordWiderThanEverythingBefore) {
  Table table;
  table.slots[0] = record({"SHORT CO", "1 ROAD"});
  table.slots[1] = record({"A VERY LONG COMPANY NAME LTD", "9 LANE"});
  const AddressRecord header = record({"ACME", "12 MAIN ST"});
  const std::string v = byte(0xBA);

  // Entry 0 is the top frame, 1 the FROM line, 2 to 6 the header, 7 and 8 the divider, 9 the TO
  // line, 10 to 14 the address, 15 the bottom frame, 16 an empty line and 17 the closing bytes.
  // The tests below use the same indexes.
  const std::vector<std::string> lines = lines_of(label_of(table, header, 1));
  ASSERT_EQ(lines.size(), 18u);  // 17 printed lines, then ESC H FF
  EXPECT_TRUE(same_bytes(kStart + byte(0xC9) + repeated(62, 0xCD) + byte(0xBB), lines[0]));
  EXPECT_TRUE(same_bytes(v + "  FROM:" + spaces(55) + v, lines[1]));
  EXPECT_TRUE(same_bytes(v + spaces(28) + kWideOn + "ACME" + kWideOff + spaces(27) + v, lines[2]));
  EXPECT_TRUE(same_bytes(v + spaces(26) + "12 MAIN ST" + spaces(26) + v, lines[3]));
  EXPECT_TRUE(same_bytes(byte(0xCC) + repeated(62, 0xCD) + byte(0xB9), lines[7]));
  EXPECT_TRUE(same_bytes(v + "  TO:" + spaces(57) + v, lines[9]));
  EXPECT_TRUE(same_bytes(
      v + spaces(4) + kWideOn + "A VERY LONG COMPANY NAME LTD" + kWideOff + spaces(3) + v,
      lines[10]));
  EXPECT_TRUE(same_bytes(v + spaces(28) + "9 LANE" + spaces(28) + v, lines[11]));
  // Slot 1 was given two lines, so this is its cleared fifth line: 62 spaces between the borders.
  EXPECT_TRUE(same_bytes(v + spaces(31) + spaces(31) + v, lines[14]));
  EXPECT_TRUE(same_bytes(byte(0xC8) + repeated(62, 0xCD) + byte(0xBC), lines[15]));
}

TEST(LabelTest, EarlierWiderRecordWidensLaterLabelsOnly) {
  const AddressRecord header = record({"ACME"});
  const std::string v = byte(0xBA);
  {
    Table table;  // long line first: both labels at 62
    table.slots[0] = record({"A VERY LONG COMPANY NAME LTD"});
    table.slots[1] = record({"SHORT CO"});
    const std::vector<std::string> later = lines_of(label_of(table, header, 1));
    EXPECT_TRUE(same_bytes(kStart + byte(0xC9) + repeated(62, 0xCD) + byte(0xBB), later[0]));
    EXPECT_TRUE(
        same_bytes(v + spaces(24) + kWideOn + "SHORT CO" + kWideOff + spaces(23) + v, later[10]));
    EXPECT_EQ(lines_of(label_of(table, header, 0))[15].size(), 64u);
  }
  {
    Table table;  // long line second: the first label keeps 50
    table.slots[0] = record({"SHORT CO"});
    table.slots[1] = record({"A VERY LONG COMPANY NAME LTD"});
    const std::vector<std::string> earlier = lines_of(label_of(table, header, 0));
    // Slot 1 comes after the chosen slot and is not measured, so SHORT CO gets 18 and 17 spaces
    // here against 24 and 23 above.
    EXPECT_TRUE(same_bytes(kStart + byte(0xC9) + repeated(50, 0xCD) + byte(0xBB), earlier[0]));
    EXPECT_TRUE(
        same_bytes(v + spaces(18) + kWideOn + "SHORT CO" + kWideOff + spaces(17) + v, earlier[10]));
  }
}

TEST(LabelTest, FirstLineOf24CharactersAtLength50) {
  Table table;
  table.slots[0] = record({"JOHN"});
  const AddressRecord header = record({"ABCDEFGHIJKLMNOPQRSTUVWX"});
  const std::vector<std::string> lines = lines_of(label_of(table, header, 0));
  // 24 doubled characters fill 48 of the 50 columns. Two spaces go before, and the one after is
  // taken by ESC W, so the text meets the right border.
  EXPECT_TRUE(same_bytes(byte(0xBA) + spaces(2) + kWideOn + "ABCDEFGHIJKLMNOPQRSTUVWX" + kWideOff +
                             spaces(1) + byte(0xBA),
                         lines[2]));
  EXPECT_EQ(lines[15].size(), 52u);
}

TEST(LabelTest, PercentAndHighBytesPrintUnchanged) {
  Table table;
  // Used as a format string, this text would come out changed, and %n would write to memory. High
  // and control bytes must count as one column like any letter: 32 of them at 50 leave 9 and 9.
  table.slots[0] = record({"%s %d %n", high_bytes(0x80, 32), high_bytes(0xA0, 32),
                           high_bytes(0xC0, 32), high_bytes(0xE0, 32)});
  const AddressRecord header = record({"100% COTTON", "50% OFF", "%%", "\x1a\x7f", "\xff"});
  const std::string v = byte(0xBA);
  const std::vector<std::string> lines = lines_of(label_of(table, header, 0));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_TRUE(
      same_bytes(v + spaces(15) + kWideOn + "100% COTTON" + kWideOff + spaces(14) + v, lines[2]));
  EXPECT_TRUE(same_bytes(v + spaces(22) + "50% OFF" + spaces(21) + v, lines[3]));
  EXPECT_TRUE(same_bytes(v + spaces(24) + "%%" + spaces(24) + v, lines[4]));
  EXPECT_TRUE(same_bytes(v + spaces(24) + "\x1a\x7f" + spaces(24) + v, lines[5]));
  EXPECT_TRUE(same_bytes(v + spaces(25) + "\xff" + spaces(24) + v, lines[6]));
  EXPECT_TRUE(
      same_bytes(v + spaces(18) + kWideOn + "%s %d %n" + kWideOff + spaces(17) + v, lines[10]));
  EXPECT_TRUE(same_bytes(v + spaces(9) + high_bytes(0x80, 32) + spaces(9) + v, lines[11]));
  EXPECT_TRUE(same_bytes(v + spaces(9) + high_bytes(0xA0, 32) + spaces(9) + v, lines[12]));
  EXPECT_TRUE(same_bytes(v + spaces(9) + high_bytes(0xC0, 32) + spaces(9) + v, lines[13]));
  EXPECT_TRUE(same_bytes(v + spaces(9) + high_bytes(0xE0, 32) + spaces(9) + v, lines[14]));
}

TEST(LabelTest, FortyCharacterStoredLinesAtTheExtreme) {
  // 39 typed characters and the newline fill the field to its NUL.
  const std::string longest = "THE LONGEST LINE A FIELD HOLDS 12345678";
  ASSERT_EQ(longest.size(), 39u);
  Table table;
  table.slots[0] = record({longest, longest, longest, longest, longest});
  const AddressRecord header = record({longest, longest, longest, longest, longest});
  ASSERT_EQ(std::strlen(header.line1), 40u);
  EXPECT_EQ(label_width(table.slots.data(), &header, 0), 84);

  const std::string v = byte(0xBA);
  // At 84 the doubled text takes 78 columns, so 4 spaces go before and 3 after, one of them taken
  // by ESC W. At normal width 45 columns are left, split 23 and 22.
  const std::string wide = v + spaces(4) + kWideOn + longest + kWideOff + spaces(3) + v;
  const std::string normal = v + spaces(23) + longest + spaces(22) + v;
  const std::vector<std::string> lines = lines_of(label_of(table, header, 0));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_TRUE(same_bytes(kStart + byte(0xC9) + repeated(84, 0xCD) + byte(0xBB), lines[0]));
  EXPECT_TRUE(same_bytes(v + "  FROM:" + spaces(77) + v, lines[1]));
  EXPECT_TRUE(same_bytes(wide, lines[2]));
  for (int i : {3, 4, 5, 6, 11, 12, 13, 14})
    EXPECT_TRUE(same_bytes(normal, lines[i])) << "line " << i + 1;
  EXPECT_TRUE(same_bytes(v + "  TO:" + spaces(79) + v, lines[9]));
  EXPECT_TRUE(same_bytes(wide, lines[10]));
  EXPECT_TRUE(same_bytes(byte(0xC8) + repeated(84, 0xCD) + byte(0xBC), lines[15]));
  // A second newline follows the one of the bottom frame, which leaves this entry empty. The
  // closing bytes after it have no newline.
  EXPECT_TRUE(same_bytes("", lines[16]));
  EXPECT_TRUE(
      same_bytes("\x1b"
                 "H"
                 "\x0c",
                 lines[17]));
}

TEST(LabelTest, LabelOfALaterSlotUsesThatSlotsLines) {
  Table table;
  // The names have at most 7 characters, so the 40 slots measured keep the width at 50. NAME 39
  // doubled leaves 36 columns, giving 19 spaces and 18; ST 39 leaves 45, giving 23 and 22. A label
  // drawn from a neighbouring slot would show another number.
  for (int i = 0; i < 40; ++i) {
    table.slots[static_cast<std::size_t>(i)] =
        record({"NAME " + std::to_string(i), "ST " + std::to_string(i)});
  }
  const AddressRecord header = record({"ACME"});
  const std::vector<std::string> lines = lines_of(label_of(table, header, 39));
  const std::string v = byte(0xBA);
  EXPECT_TRUE(
      same_bytes(v + spaces(19) + kWideOn + "NAME 39" + kWideOff + spaces(18) + v, lines[10]));
  EXPECT_TRUE(same_bytes(v + spaces(23) + "ST 39" + spaces(22) + v, lines[11]));
}

}  // namespace
}  // namespace tagsmith
