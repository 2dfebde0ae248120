// The text screen and the conio operations on it: cursor movement, control
// bytes, wrapping and scrolling, colours, and the line readers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/conio.hpp"
#include "console/screen.hpp"
#include "support/case_names.hpp"
#include "support/memory_keys.hpp"
#include "support/screen_text.hpp"

namespace {

using conio::Screen;
using testing_support::expect_all_attributes;
using testing_support::expect_cursor;
using testing_support::expect_screen;
using testing_support::ScopedConsole;
using Text = testing_support::PlacedText;

// ---------------------------------------------------------------------------
// cputs and control bytes

struct ControlCase {
  const char* name;
  int column, row;  // where output starts
  std::string bytes;
  std::vector<Text> screen;
  // The place where the next character would go, counted from 1. For "wrap", a and b fill columns
  // 79 and 80 of row 3, c and d take columns 1 and 2 of row 4, and the cursor ends at 3, 4.
  int end_column, end_row;
  unsigned beeps;
};

class ConsoleControlBytes : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ConsoleControlBytes, CputsMovesAndDrawsAsTheConsoleDoes) {
  const ControlCase& c = GetParam();
  // The conio calls name no screen: they act on the console that is in scope, so it has to be
  // built before the first of them.
  ScopedConsole console;
  conio::gotoxy(c.column, c.row);
  // Passed as a C string, so a zero byte in a table row would cut the output short there.
  conio::cputs(c.bytes.c_str());
  expect_screen(console.screen(), c.screen);
  expect_cursor(console.screen(), c.end_column, c.end_row);
  EXPECT_EQ(console.screen().beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleControlBytes,
    ::testing::Values(
        // Line feed: one row down, same column.
        ControlCase{"line_feed", 10, 5, "ab\ncd", {{10, 5, "ab"}, {12, 6, "cd"}}, 14, 6, 0},
        ControlCase{"two_line_feeds", 1, 1, "x\n\ny", {{1, 1, "x"}, {2, 3, "y"}}, 3, 3, 0},
        // Carriage return: column 1 of the same row.
        ControlCase{"carriage_return", 10, 5, "ab\rcd", {{1, 5, "cd"}, {10, 5, "ab"}}, 3, 5, 0},
        ControlCase{"cr_lf", 10, 5, "ab\r\ncd", {{10, 5, "ab"}, {1, 6, "cd"}}, 3, 6, 0},
        // Backspace: one column left, nothing erased.
        ControlCase{"backspace_no_erase", 10, 5, "abc\b", {{10, 5, "abc"}}, 12, 5, 0},
        ControlCase{"backspace_overwrite", 10, 5, "abc\b\bX", {{10, 5, "aXc"}}, 12, 5, 0},
        ControlCase{"backspace_stops_at_column_1", 2, 7, "\b\b\bZ", {{1, 7, "Z"}}, 2, 7, 0},
        ControlCase{"backspace_does_not_go_up", 1, 8, "\bQ", {{1, 8, "Q"}}, 2, 8, 0},
        // Bell: beeps, the cursor stays.
        ControlCase{"bell", 10, 5, "a\ab", {{10, 5, "ab"}}, 12, 5, 1},
        ControlCase{"two_bells", 10, 5, "\a\a", {}, 10, 5, 2},
        // Tab and the other control bytes are glyphs, one cell each.
        ControlCase{"tab_is_a_glyph", 10, 5, "a\tb", {{10, 5, "a\tb"}}, 13, 5, 0},
        ControlCase{"other_controls_are_glyphs",
                    1,
                    2,
                    "\x01\x0b\x0c\x1a\x1b\x7f",
                    {{1, 2, "\x01\x0b\x0c\x1a\x1b\x7f"}},
                    7,
                    2,
                    0},
        ControlCase{"high_bytes_are_glyphs",
                    1,
                    2,
                    "\xc9\xcd\xbb\xff",
                    {{1, 2, "\xc9\xcd\xbb\xff"}},
                    5,
                    2,
                    0},
        // After column 80, output goes on at column 1 of the next row.
        ControlCase{"wrap", 79, 3, "abcd", {{79, 3, "ab"}, {1, 4, "cd"}}, 3, 4, 0},
        ControlCase{"wrap_at_once_after_column_80", 78, 3, "abc", {{78, 3, "abc"}}, 1, 4, 0},
        ControlCase{"backspace_after_wrap_stays_on_row",
                    80,
                    3,
                    "a\bb",
                    {{80, 3, "a"}, {1, 4, "b"}},
                    2,
                    4,
                    0},
        ControlCase{"line_feed_keeps_column_80", 80, 3, "\nx", {{80, 4, "x"}}, 1, 5, 0}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST(ConsoleOutput, CputsWritesInTheCurrentAttributeOnly) {
  ScopedConsole console;
  conio::textbackground(1);
  conio::textcolor(14);
  conio::gotoxy(5, 5);
  // The attribute is 1 * 16 + 14 = 0x1E. The letters a and b take columns 5 and 6, the line feed
  // keeps column 7, and c and d follow at columns 7 and 8 of row 6.
  conio::cputs("ab\ncd");
  const Screen& s = console.screen();
  EXPECT_EQ(s.cell(5, 5).attr, 0x1E);
  EXPECT_EQ(s.cell(6, 5).attr, 0x1E);
  EXPECT_EQ(s.cell(7, 6).attr, 0x1E);
  EXPECT_EQ(s.cell(8, 6).attr, 0x1E);
  // Cells the line feed passed over keep what they had.
  EXPECT_EQ(s.cell(7, 5).attr, conio::kStartupAttribute);
  EXPECT_EQ(s.cell(5, 6).attr, conio::kStartupAttribute);
  EXPECT_EQ(s.cell(6, 6).attr, conio::kStartupAttribute);
}

TEST(ConsoleOutput, StartsInTheStartupAttributeWithoutBlink) {
  ScopedConsole console;
  const Screen& s = console.screen();
  EXPECT_EQ(s.attribute(), s.cell(s.column(), s.row()).attr);
  // Bit 7 is the blink bit, which textcolor can set but textbackground leaves alone.
  EXPECT_EQ(s.attribute() & 0x80, 0);
  expect_cursor(s, 1, 1);
  expect_screen(s, {});
  expect_all_attributes(s, conio::kStartupAttribute);
}

// Marks each row with its own letter in column 1 and its number in column 80.
void mark_rows() {
  // With 25 rows the letters run from A to Y. Only column 1 is written, and the cursor is left in
  // column 2 of the last row, so callers place it again before they go on.
  for (int r = 1; r <= conio::kRows; ++r) {
    conio::gotoxy(1, r);
    // cputs needs a terminated string, so the single letter is given its own zero byte.
    const char mark[] = {static_cast<char>('A' + r - 1), '\0'};
    conio::cputs(mark);
  }
}

// Needs mark_rows to have run on the same console first. After one scroll row 1 holds B; no scroll
// would leave A there and two would leave C, so the letters also prove the count.
void expect_scrolled_once(const Screen& s, std::uint8_t new_row_attr) {
  // Row r now holds what row r + 1 held.
  for (int r = 1; r < conio::kRows; ++r) {
    EXPECT_EQ(s.cell(1, r).ch, 'A' + r) << "row " << r;
  }
  EXPECT_EQ(testing_support::trimmed_row(s, conio::kRows), "");
  // The new bottom row is checked across its full width, because blank text alone would not show
  // which attribute it was filled with.
  for (int c = 1; c <= conio::kColumns; ++c) {
    EXPECT_EQ(s.cell(c, conio::kRows).attr, new_row_attr) << "column " << c;
  }
}

TEST(ConsoleOutput, WritingPastTheLastCellScrollsOneRowInTheCurrentAttribute) {
  ScopedConsole console;
  mark_rows();
  conio::textbackground(2);
  conio::textcolor(4);  // 0x24
  conio::gotoxy(80, 25);
  // The letter goes into column 80 of row 25, and filling that cell moves the output on at once,
  // which scrolls the screen. That is why the Z is then looked for on row 24.
  conio::cputs("Z");
  const Screen& s = console.screen();
  expect_cursor(s, 1, 25);
  EXPECT_EQ(s.cell(80, 24).ch, 'Z');
  EXPECT_EQ(s.cell(80, 24).attr, 0x24);
  EXPECT_EQ(s.cell(1, 24).attr, conio::kStartupAttribute);  // moved up with its row
  expect_scrolled_once(s, 0x24);
}

TEST(ConsoleOutput, LineFeedOnTheLastRowScrollsAndKeepsTheColumn) {
  ScopedConsole console;
  mark_rows();
  conio::textbackground(5);
  conio::textcolor(15);  // 0x5F
  conio::gotoxy(7, 25);
  conio::cputs("\n");
  // Column 7 survives the scroll, because a line feed from cputs changes only the row.
  expect_cursor(console.screen(), 7, 25);
  expect_scrolled_once(console.screen(), 0x5F);
}

TEST(ConsoleOutput, LongTextWrapsRowByRowAndScrollsAtTheBottom) {
  ScopedConsole console;
  conio::gotoxy(1, 24);
  conio::cputs(std::string(200, 'x').c_str());
  const Screen& s = console.screen();
  // Rows 24 and 25 fill; the 160th character, in the last cell, scrolls once
  // and the rest goes on the new bottom row.
  EXPECT_EQ(testing_support::trimmed_row(s, 22), "");
  // The 200 characters split into 80, 80 and 40. After a single scroll the two full rows sit on 23
  // and 24, and the 40 left over put the cursor in column 41. The blank row 22 shows that there
  // was no second scroll.
  EXPECT_EQ(s.row_text(23), std::string(80, 'x'));
  EXPECT_EQ(s.row_text(24), std::string(80, 'x'));
  EXPECT_EQ(s.row_text(25), std::string(40, 'x') + std::string(40, ' '));
  expect_cursor(s, 41, 25);
}

// ---------------------------------------------------------------------------
// gotoxy

struct Position {
  int column, row;
};

class ConsoleGotoxyOffScreen : public ::testing::TestWithParam<Position> {};

TEST_P(ConsoleGotoxyOffScreen, IsIgnored) {
  ScopedConsole console;
  // Starting from a known place inside the screen tells an ignored move from one cut back to the
  // nearest edge: 81, 1 must leave 10, 5 and not give 80, 1.
  conio::gotoxy(10, 5);
  conio::gotoxy(GetParam().column, GetParam().row);
  expect_cursor(console.screen(), 10, 5);
  // Writing a character shows that output also still starts at the old position, not just that the
  // reported cursor is unchanged.
  conio::cputs("k");
  EXPECT_EQ(console.screen().cell(10, 5).ch, 'k');
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleGotoxyOffScreen,
                         ::testing::Values(Position{0, 1}, Position{81, 1}, Position{1, 0},
                                           Position{1, 26}, Position{0, 0}, Position{81, 26},
                                           Position{-1, 5}, Position{10, -3}, Position{200, 5},
                                           Position{10, 100}),
                         [](const auto& info) {
                           // Googletest accepts only letters, digits and underscores in these
                           // names and requires them to be unique, so negative numbers such as -1
                           // cannot be pasted in as they are.
                           return "Column" + testing_support::number_name(info.param.column) +
                                  "Row" + testing_support::number_name(info.param.row);
                         });

TEST(ConsoleGotoxy, ReachesEveryCorner) {
  const Position corners[] = {{1, 1}, {80, 1}, {1, 25}, {80, 25}, {40, 13}};
  for (const Position& p : corners) {
    // A new console for each position keeps the scroll caused by the last cell from shifting what
    // the next round looks at.
    ScopedConsole console;
    conio::gotoxy(p.column, p.row);
    expect_cursor(console.screen(), p.column, p.row);
    conio::cputs("*");
    // The last cell scrolls its row up at once.
    const int row = (p.column == 80 && p.row == 25) ? 24 : p.row;
    EXPECT_EQ(console.screen().cell(p.column, row).ch, '*') << p.column << "," << p.row;
  }
}

// ---------------------------------------------------------------------------
// Colours

enum class Op { color, background };

struct ColourStep {
  Op op;
  int n;
  std::uint8_t expected;  // the attribute after this step
};

struct ColourCase {
  const char* name;
  std::vector<ColourStep> steps;
};

class ConsoleColours : public ::testing::TestWithParam<ColourCase> {};

// textcolor keeps the old bits 4-6 and takes n AND 0x8F; textbackground keeps the old bits under
// 0x8F and puts n AND 7 into bits 4-6. From 0x17, colour 0x8E gives 0x10 + 0x8E = 0x9E; from 0x8F,
// background 2 gives 0x8F + 0x20 = 0xAF.
TEST_P(ConsoleColours, FollowTheAttributeBitArithmetic) {
  ScopedConsole console;
  // The expected values in the table are worked out from this starting attribute, so with another
  // one the steps below would mean nothing.
  ASSERT_EQ(console.screen().attribute(), 0x07);
  int step = 0;
  for (const ColourStep& s : GetParam().steps) {
    if (s.op == Op::color) {
      conio::textcolor(s.n);
    } else {
      conio::textbackground(s.n);
    }
    // Widened to int so that a failure prints numbers; an 8-bit value would be printed as a
    // character.
    EXPECT_EQ(int{console.screen().attribute()}, int{s.expected}) << "step " << step;
    ++step;
  }
  // Later output and clears use the attribute.
  const std::uint8_t last = GetParam().steps.back().expected;
  conio::clrscr();
  expect_all_attributes(console.screen(), last);
  conio::cputs("a");
  EXPECT_EQ(console.screen().cell(1, 1).attr, last);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleColours,
    ::testing::Values(
        ColourCase{"bright_white_on_blue", {{Op::background, 1, 0x17}, {Op::color, 15, 0x1F}}},
        ColourCase{"bright_white_on_black", {{Op::background, 0, 0x07}, {Op::color, 15, 0x0F}}},
        // The foreground keeps bits 0-3 and the blink bit; bits 4-6 of n drop.
        ColourCase{"colour_16_is_black", {{Op::background, 1, 0x17}, {Op::color, 16, 0x10}}},
        ColourCase{"colour_31_is_bright_white", {{Op::background, 1, 0x17}, {Op::color, 31, 0x1F}}},
        ColourCase{"colour_0x70_is_black", {{Op::background, 3, 0x37}, {Op::color, 0x70, 0x30}}},
        ColourCase{"blink_bit_kept", {{Op::background, 1, 0x17}, {Op::color, 0x8E, 0x9E}}},
        ColourCase{"colour_255", {{Op::background, 1, 0x17}, {Op::color, 255, 0x9F}}},
        ColourCase{"colour_clears_blink", {{Op::color, 0x8F, 0x8F}, {Op::color, 2, 0x02}}},
        ColourCase{"colour_keeps_background",
                   {{Op::background, 6, 0x67}, {Op::color, 1, 0x61}, {Op::color, 12, 0x6C}}},
        // The background takes n AND 7 and keeps foreground and blink.
        ColourCase{"background_keeps_blink", {{Op::color, 0x8F, 0x8F}, {Op::background, 2, 0xAF}}},
        ColourCase{"background_9_is_blue", {{Op::color, 15, 0x0F}, {Op::background, 9, 0x1F}}},
        ColourCase{"background_8_is_black",
                   {{Op::background, 1, 0x17}, {Op::color, 15, 0x1F}, {Op::background, 8, 0x0F}}},
        ColourCase{"background_15_is_white", {{Op::color, 15, 0x0F}, {Op::background, 15, 0x7F}}},
        ColourCase{"background_7_after_blink",
                   {{Op::color, 0x8E, 0x8E}, {Op::background, 7, 0xFE}, {Op::background, 0, 0x8E}}},
        ColourCase{"background_255", {{Op::color, 4, 0x04}, {Op::background, 255, 0x74}}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// clrscr

TEST(ConsoleClrscr, BlanksEveryCellInTheCurrentAttributeAndHomesTheCursor) {
  ScopedConsole console;
  mark_rows();
  conio::gotoxy(80, 25);
  // Written in the last cell, this scrolls the marked rows up by one, so the clear starts from a
  // screen that has both text and a scroll behind it.
  conio::cputs("\xdb");
  conio::textbackground(4);
  // 0x8A carries the blink bit: 0x80 + 4 * 16 + 0x0A = 0xCA. The clear must therefore spread blink
  // over the cells too.
  conio::textcolor(0x8A);  // 0xCA
  // Moves away from the corner, so that finding the cursor at 1, 1 afterwards can only be the work
  // of clrscr.
  conio::gotoxy(40, 12);
  conio::clrscr();
  const Screen& s = console.screen();
  expect_screen(s, {});
  expect_all_attributes(s, 0xCA);
  expect_cursor(s, 1, 1);
}

// ---------------------------------------------------------------------------
// printf and cprintf

TEST(ConsolePrintf, KeepsTheColoursAlreadyOnScreen) {
  ScopedConsole console;
  conio::textbackground(1);
  conio::textcolor(15);
  conio::clrscr();      // every cell 0x1F
  conio::textcolor(4);  // 0x14 from here on
  conio::gotoxy(5, 5);
  // put_formatted leaves the attribute of each cell it writes, so a and b stay 0x1F from the
  // clear, while cputs next to it stamps the current 0x14 on c and d.
  conio::put_formatted("ab");
  conio::cputs("cd");
  const Screen& s = console.screen();
  EXPECT_EQ(testing_support::text_at(s, 5, 5, 4), "abcd");
  EXPECT_EQ(s.cell(5, 5).attr, 0x1F);
  EXPECT_EQ(s.cell(6, 5).attr, 0x1F);
  EXPECT_EQ(s.cell(7, 5).attr, 0x14);
  EXPECT_EQ(s.cell(8, 5).attr, 0x14);
}

struct StdoutCase {
  const char* name;
  int column, row;
  std::string bytes;
  std::vector<Text> screen;
  int end_column, end_row;
};

class ConsolePrintfBytes : public ::testing::TestWithParam<StdoutCase> {};

// This is where put_formatted parts from cputs: "ab\ncd" from column 15 continues at column 1 of
// row 16, while cputs would go on at column 17.
TEST_P(ConsolePrintfBytes, LineFeedStartsANewRowAtColumnOne) {
  const StdoutCase& c = GetParam();
  ScopedConsole console;
  conio::gotoxy(c.column, c.row);
  // The bytes go in as an argument and not as the format, so a percent sign in a table row would
  // be printed as it is.
  conio::put_formatted("%s", c.bytes.c_str());
  expect_screen(console.screen(), c.screen);
  expect_cursor(console.screen(), c.end_column, c.end_row);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsolePrintfBytes,
    ::testing::Values(
        StdoutCase{"line_feed", 15, 15, "ab\ncd", {{15, 15, "ab"}, {1, 16, "cd"}}, 3, 16},
        StdoutCase{"two_line_feeds", 15, 15, "ab\n\ncd", {{15, 15, "ab"}, {1, 17, "cd"}}, 3, 17},
        StdoutCase{"carriage_return", 15, 15, "ab\rc", {{1, 15, "c"}, {15, 15, "ab"}}, 2, 15},
        StdoutCase{"backspace", 15, 15, "ab\bc", {{15, 15, "ac"}}, 17, 15},
        StdoutCase{"wrap", 79, 2, "abc", {{79, 2, "ab"}, {1, 3, "c"}}, 2, 3},
        StdoutCase{"tab_is_a_glyph", 1, 1, "\t", {{1, 1, "\t"}}, 2, 1}),
    [](const ::testing::TestParamInfo<StdoutCase>& info) { return std::string(info.param.name); });

TEST(ConsolePrintf, LineFeedOnTheLastRowScrolls) {
  ScopedConsole console;
  mark_rows();
  conio::textbackground(3);
  conio::textcolor(0);  // 0x30
  conio::gotoxy(30, 25);
  conio::put_formatted("\n");
  expect_cursor(console.screen(), 1, 25);
  // Although put_formatted keeps the colours of existing cells, the row brought in by the scroll
  // is filled with the current attribute, 3 * 16 + 0 = 0x30.
  expect_scrolled_once(console.screen(), 0x30);
}

TEST(ConsolePrintf, FormatsLikePrintfAndReturnsTheLength) {
  ScopedConsole console;
  // "42-x|q%" is 7 characters and "  7|ab |" is 8. The second call goes on where the first
  // stopped, so the cursor ends in column 1 + 15 = 16.
  EXPECT_EQ(conio::put_formatted("%d-%s|%c%%", 42, "x", 'q'), 7);
  EXPECT_EQ(conio::cprintf("%3d|%-3s|", 7, "ab"), 8);
  expect_screen(console.screen(), {{1, 1, "42-x|q%  7|ab |"}});
  expect_cursor(console.screen(), 16, 1);
}

TEST(ConsolePrintf, LongOutputIsWrittenWhole) {
  // Longer than any small formatting buffer.
  const std::string text(600, 'x');
  // Both formatting functions go through the same check, each on its own console, since either
  // could cut long text off by itself.
  for (bool to_stdout : {true, false}) {
    ScopedConsole console;
    if (to_stdout) {
      conio::put_formatted("%s|", text.c_str());
    } else {
      conio::cprintf("%s|", text.c_str());
    }
    const Screen& s = console.screen();
    for (int r = 1; r <= 7; ++r) EXPECT_EQ(s.row_text(r), std::string(80, 'x')) << "row " << r;
    // The output is 601 characters: seven full rows take 560, and row 8 gets the remaining 40 and
    // the bar. The bar proves that the end of the text arrived, and the cursor stops in column 42.
    EXPECT_EQ(testing_support::trimmed_row(s, 8), std::string(40, 'x') + "|");
    expect_cursor(s, 42, 8);
  }
}

TEST(ConsolePrintf, CprintfLineFeedKeepsTheColumnAndUsesTheAttribute) {
  ScopedConsole console;
  conio::textcolor(2);
  conio::gotoxy(10, 5);
  conio::cprintf("Line %d\n%s", 1, "x");
  expect_screen(console.screen(), {{10, 5, "Line 1"}, {16, 6, "x"}});
  EXPECT_EQ(console.screen().cell(16, 6).attr, 0x02);
  expect_cursor(console.screen(), 17, 6);
}

// ---------------------------------------------------------------------------
// getch and getche

TEST(ConsoleKeys, GetcheEchoesAtTheCursorAndGetchDoesNot) {
  ScopedConsole console;
  console.keys().type("ab\r");
  conio::textcolor(12);
  conio::gotoxy(40, 10);
  EXPECT_EQ(conio::getch(), 'a');
  expect_screen(console.screen(), {});
  expect_cursor(console.screen(), 40, 10);
  EXPECT_EQ(conio::getche(), 'b');
  expect_screen(console.screen(), {{40, 10, "b"}});
  EXPECT_EQ(console.screen().cell(40, 10).attr, 0x0C);
  expect_cursor(console.screen(), 41, 10);
  // Echoed as cputs would: a carriage return goes to column 1.
  EXPECT_EQ(conio::getche(), '\r');
  expect_cursor(console.screen(), 1, 10);
  // The three typed keys are used up, so a further read raises InputEnded instead of waiting or
  // returning a made-up key.
  EXPECT_THROW(conio::getche(), conio::InputEnded);
}

TEST(ConsoleKeys, TwoByteKeysArriveAsZeroThenTheScanCode) {
  ScopedConsole console;
  console.keys().press(conio::scan::kLeft);
  // One press takes two reads. A caller that sees 0 must read again, or the scan code 0x4B will
  // later pass for a typed K.
  EXPECT_EQ(conio::getch(), 0);
  EXPECT_EQ(conio::getch(), 0x4B);
}

TEST(ConsoleKeys, ToupperChangesOnlyLowerCaseLetters) {
  for (int k = 0; k < 256; ++k) {
    // Only a to z move, by 32: 'a' is 97 and becomes 65. Bytes above 127 must come back unchanged.
    const int expected = (k >= 'a' && k <= 'z') ? k - 32 : k;
    EXPECT_EQ(conio::upper_key(k), expected) << k;
  }
}

// ---------------------------------------------------------------------------
// Line entry of an entry screen: the buffer, its limit and the editing keys

constexpr unsigned char kGuard = 0xA5;

// A line entry buffer with guard bytes after it.
struct GuardedBuffer {
  // The caller stores the limit n in byte 0, and the reader puts the length in byte 1 and the
  // terminated text from byte 2 on. The fill has to come first, or it would wipe out the limit.
  explicit GuardedBuffer(int n) {
    bytes.fill(static_cast<char>(kGuard));
    bytes[0] = static_cast<char>(n);
  }
  // Much larger than the biggest entry used, 42 bytes, so a write past the limit still lands
  // inside the array, where the guard check can see it.
  std::array<char, 128> bytes;
  // Read as unsigned, because a plain char may be signed and would turn a count above 127
  // negative.
  int length() const { return static_cast<unsigned char>(bytes[1]); }
  // The first index that must still hold the guard.
  void expect_untouched_from(std::size_t first) const {
    for (std::size_t i = first; i < bytes.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(bytes[i]), kGuard) << "byte " << i << " was written";
    }
  }
};

TEST(ConsoleEntry, FortyTakesThirtyNineCharactersAndWritesFortyTwoBytes) {
  ScopedConsole console;
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";  // 46
  console.keys().type(typed + "\r" + "z");
  conio::gotoxy(25, 5);
  // A limit of 40 covers the closing zero as well. The text fills bytes 2 to 40, the zero is byte
  // 41, and byte 42 is the first that must still be a guard.
  GuardedBuffer buf(40);
  char* text = conio::cgets_entry(buf.bytes.data());
  EXPECT_EQ(text, buf.bytes.data() + 2);
  EXPECT_EQ(buf.length(), 39);
  EXPECT_EQ(std::string(buf.bytes.data() + 2, 39), typed.substr(0, 39));
  EXPECT_EQ(buf.bytes[41], '\0');
  buf.expect_untouched_from(42);
  // Only the characters taken are echoed; Enter is not.
  expect_screen(console.screen(), {{25, 5, typed.substr(0, 39)}});
  // The echo starts in column 25 and 39 characters follow, which gives 25 + 39 = 64. The seven
  // that were refused must not move the cursor.
  expect_cursor(console.screen(), 64, 5);
  EXPECT_EQ(console.keys().pending(), 1u);  // reading stops at Enter
}

struct EntryLimitCase {
  int n;
  std::string keys;
  std::string text;
};

class ConsoleEntryLimits : public ::testing::TestWithParam<EntryLimitCase> {};

TEST_P(ConsoleEntryLimits, TakeAtMostNMinusOneAndWriteAtMostNPlusTwoBytes) {
  const EntryLimitCase& c = GetParam();
  ScopedConsole console;
  console.keys().type(c.keys);
  GuardedBuffer buf(c.n);
  conio::gotoxy(1, 1);
  // Keys beyond the limit are dropped and not held back, so Backspace works on the stored text.
  // With a limit of 4, "abcd\bX" keeps abc, loses c to the Backspace and ends as abX.
  EXPECT_EQ(std::string(conio::cgets_entry(buf.bytes.data())), c.text);
  EXPECT_EQ(buf.length(), static_cast<int>(c.text.size()));
  EXPECT_EQ(buf.bytes[2 + c.text.size()], '\0');
  // For a limit of 1 there is room for the zero alone: it goes in byte 2, and the guards must
  // stand from byte 3 on.
  buf.expect_untouched_from(static_cast<std::size_t>(c.n) + 2);
  expect_screen(console.screen(),
                c.text.empty() ? std::vector<Text>{} : std::vector<Text>{{1, 1, c.text}});
  EXPECT_EQ(console.keys().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleEntryLimits,
                         ::testing::Values(EntryLimitCase{1, "ab\r", ""},
                                           EntryLimitCase{2, "ab\r", "a"},
                                           EntryLimitCase{3, "abc\r", "ab"},
                                           EntryLimitCase{40, "\r", ""},
                                           EntryLimitCase{4, "abcd\bX\r", "abX"},
                                           EntryLimitCase{4, "abcdefg\b\b\bxyz\r", "xyz"}),
                         [](const auto& info) {
                           // The limit is part of the name because the same keys are used with
                           // limits 1 and 2, and two equal names would be rejected.
                           return "Limit" + std::to_string(info.param.n) + "_" +
                                  testing_support::case_name(info.param.keys);
                         });

TEST(ConsoleEntry, BackspaceErasesTheLastCharacterOnScreen) {
  ScopedConsole console;
  console.keys().type("abc\b\r");
  conio::gotoxy(10, 5);
  GuardedBuffer buf(40);
  EXPECT_STREQ(conio::cgets_entry(buf.bytes.data()), "ab");
  EXPECT_EQ(buf.length(), 2);
  expect_screen(console.screen(), {{10, 5, "ab"}});
  expect_cursor(console.screen(), 12, 5);
}

TEST(ConsoleEntry, BackspaceOnEmptyInputEchoesNothing) {
  ScopedConsole console;
  conio::gotoxy(10, 5);
  // Serves as a marker just left of the line. If Backspace on an empty line still echoed, it would
  // wipe this character or pull the cursor back from column 11.
  conio::cputs("<");  // column 10; the line starts at column 11
  console.keys().type("\b\b");
  console.keys().press(conio::scan::kLeft);
  console.keys().type("\r");
  GuardedBuffer buf(40);
  EXPECT_STREQ(conio::cgets_entry(buf.bytes.data()), "");
  EXPECT_EQ(buf.length(), 0);
  expect_screen(console.screen(), {{10, 5, "<"}});
  expect_cursor(console.screen(), 11, 5);
}

TEST(ConsoleEntry, LeftArrowErasesLikeBackspace) {
  ScopedConsole console;
  console.keys().type("abc");
  console.keys().press(conio::scan::kLeft);
  // Two presses take off c and then b, so Z follows the a. Each press also has a second byte,
  // which must be consumed and not stored as a letter K.
  console.keys().press(conio::scan::kLeft);
  console.keys().type("Z\r");
  conio::gotoxy(10, 5);
  GuardedBuffer buf(40);
  EXPECT_STREQ(conio::cgets_entry(buf.bytes.data()), "aZ");
  expect_screen(console.screen(), {{10, 5, "aZ"}});
  expect_cursor(console.screen(), 12, 5);
  EXPECT_EQ(console.keys().pending(), 0u);
}

class ConsoleEntryOtherTwoByteKeys : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ConsoleEntryOtherTwoByteKeys, AreIgnoredMidLine) {
  ScopedConsole console;
  console.keys().type("ab");
  // The scan codes in the table include values that mean something as plain bytes: 0x0D is Enter,
  // 0x08 is Backspace and 0x4D is the letter M. Reading the second byte as a key would end the
  // line, erase b or add a letter.
  console.keys().press(GetParam());
  console.keys().type("c\r");
  conio::gotoxy(10, 5);
  GuardedBuffer buf(40);
  EXPECT_STREQ(conio::cgets_entry(buf.bytes.data()), "abc");
  EXPECT_EQ(buf.length(), 3);
  expect_screen(console.screen(), {{10, 5, "abc"}});
  EXPECT_EQ(console.keys().pending(), 0u);
}

// Up, Right, Home, End, PgDn ('Q'), Del ('S'), F1, F12, and the scan code of Enter.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleEntryOtherTwoByteKeys,
                         ::testing::Values(std::uint8_t{0x48}, std::uint8_t{0x4D},
                                           std::uint8_t{0x47}, std::uint8_t{0x4F},
                                           std::uint8_t{0x51}, std::uint8_t{0x53},
                                           std::uint8_t{0x3B}, std::uint8_t{0x86},
                                           std::uint8_t{0x0D}, std::uint8_t{0x08}),
                         [](const auto& info) { return testing_support::byte_name(info.param); });

TEST(ConsoleEntry, RefusesControlBytesWithoutCountingThem) {
  ScopedConsole console;
  // Every control byte except Backspace, Enter and Esc (which gives the
  // line up), then DEL.
  std::string controls;
  // Starts at 1 because a zero byte announces a two-byte key and would swallow the byte after it.
  for (int b = 1; b < 0x20; ++b) {
    if (b != '\b' && b != '\r' && b != 0x1B) controls.push_back(static_cast<char>(b));
  }
  controls.push_back('\x7f');
  // The refused bytes stand before, between and after the accepted ones, so any that were counted
  // would use up one of the four places and push out \xc9. The letters c and d come after the line
  // is full and are dropped.
  console.keys().type(controls + "ab" + controls + "\x82\xc9" + controls + "cd\r");
  conio::gotoxy(10, 5);
  GuardedBuffer buf(5);  // four characters at most
  EXPECT_EQ(std::string(conio::cgets_entry(buf.bytes.data())), "ab\x82\xc9");
  EXPECT_EQ(buf.length(), 4);
  // The limit 5 allows bytes 0 to 6 to be written: limit, length, four characters and the closing
  // zero.
  buf.expect_untouched_from(7);
  expect_screen(console.screen(), {{10, 5, "ab\x82\xc9"}});
  expect_cursor(console.screen(), 14, 5);
  // The refused bytes include the bell code 0x07, which must neither ring nor be echoed.
  EXPECT_EQ(console.screen().beeps(), 0u);
  EXPECT_EQ(console.keys().pending(), 0u);
}

TEST(ConsoleEntry, RefusingControlBytesStillEditsWithBackspaceAndLeftArrow) {
  ScopedConsole console;
  console.keys().type("abc\b");
  console.keys().press(conio::scan::kLeft);
  // Backspace removes c and the left arrow removes b. The up arrow in between must do nothing,
  // including its scan code, so x lands directly after a.
  console.keys().press(conio::scan::kUp);
  console.keys().type("x\r");
  conio::gotoxy(10, 5);
  GuardedBuffer buf(40);
  EXPECT_STREQ(conio::cgets_entry(buf.bytes.data()), "ax");
  expect_screen(console.screen(), {{10, 5, "ax"}});
}

TEST(ConsoleEntry, EndOfInputThrows) {
  ScopedConsole console;
  console.keys().type("ab");
  GuardedBuffer buf(40);
  // No Enter was typed, so the two letters do not count as a line: the reader throws and does not
  // return "ab".
  EXPECT_THROW(conio::cgets_entry(buf.bytes.data()), conio::InputEnded);
}

// ---------------------------------------------------------------------------
// gets (standard input, bounded by the caller)

TEST(ConsoleGets, StoresAtMostSizeMinusOneAndConsumesTheWholeLine) {
  ScopedConsole console;
  console.keys().type("abcdefghijkl\rnext");
  conio::gotoxy(20, 24);
  std::array<char, 32> buf;
  buf.fill(static_cast<char>(kGuard));
  // A size of 10 holds nine characters and the zero in byte 9, so the guards begin at byte 10. The
  // line is 12 letters long, and its last three are read and thrown away so that they do not
  // answer the next question.
  conio::read_line(buf.data(), 10);
  EXPECT_EQ(std::string(buf.data()), "abcdefghi");
  for (std::size_t i = 10; i < buf.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(buf[i]), kGuard) << "byte " << i << " was written";
  }
  EXPECT_EQ(console.keys().pending(), 4u);  // everything up to Enter was read
  expect_cursor(console.screen(), 1, 25);
  EXPECT_EQ(conio::getch(), 'n');
}

struct GetsCase {
  const char* name;
  std::size_t size;
  std::string keys;
  std::string stored;
};

// Googletest calls this to print a parameter. Without it the struct would be shown as raw bytes,
// including addresses that can differ from run to run.
void PrintTo(const GetsCase& c, std::ostream* os) { *os << c.name; }

class ConsoleGetsLines : public ::testing::TestWithParam<GetsCase> {};

// Unlike cgets_entry, read_line keeps typed control bytes: Esc, tab and line feed are stored as
// data and only Enter ends the line. The size passed in counts the closing zero, so 4 is just
// enough for "abc".
TEST_P(ConsoleGetsLines, StoreTheLineWithoutItsEnter) {
  const GetsCase& c = GetParam();
  ScopedConsole console;
  console.keys().type(c.keys);
  conio::gotoxy(20, 10);
  std::array<char, 100> buf;
  buf.fill(static_cast<char>(kGuard));
  EXPECT_EQ(conio::read_line(buf.data(), c.size), buf.data());
  EXPECT_EQ(std::string(buf.data()), c.stored);
  for (std::size_t i = c.size; i < buf.size(); ++i) {
    // Stops at the first overwritten byte, since one overrun would otherwise produce a long list
    // of failures.
    ASSERT_EQ(static_cast<unsigned char>(buf[i]), kGuard) << "byte " << i << " was written";
  }
  // This holds for the 85-character line as well: its echo begins in column 20 and must not wrap,
  // or Enter would end up below row 11.
  expect_cursor(console.screen(), 1, 11);
  EXPECT_EQ(console.keys().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleGetsLines,
    ::testing::Values(
        GetsCase{"empty", 81, "\r", ""}, GetsCase{"short", 81, "12\r", "12"},
        GetsCase{"size_one_stores_nothing", 1, "abc\r", ""},
        GetsCase{"size_two_stores_one", 2, "abc\r", "a"},
        GetsCase{"exactly_full", 4, "abc\r", "abc"},
        GetsCase{"backspace_edits", 81, "abc\b\bX\r", "aX"},
        GetsCase{"backspace_on_empty", 81, "\b\bq\r", "q"},
        GetsCase{"eighty_characters", 81, std::string(85, '7') + "\r", std::string(80, '7')},
        GetsCase{"control_bytes_kept", 81, "\t\x01\x1b\x07\n5\r", "\t\x01\x1b\x07\n5"}),
    [](const ::testing::TestParamInfo<GetsCase>& info) { return std::string(info.param.name); });

TEST(ConsoleGets, EchoesWhereTypedAndEndsAtColumnOneOfTheNextRow) {
  ScopedConsole console;
  console.keys().type("M5\r");
  conio::gotoxy(20, 24);
  std::array<char, 81> buf{};
  conio::read_line(buf.data(), buf.size());
  expect_screen(console.screen(), {{20, 24, "M5"}});
  expect_cursor(console.screen(), 1, 25);
}

TEST(ConsoleGets, ControlBytesEchoAsTheirGlyphsWithoutMovingOrBeeping) {
  ScopedConsole console;
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape \x1b.
  console.keys().type(
      "a\x07\n\t\x1b"
      "b\r");
  conio::gotoxy(20, 24);
  std::array<char, 81> buf{};
  conio::read_line(buf.data(), buf.size());
  const Screen& s = console.screen();
  const std::uint8_t want[] = {'a', 0x07, 0x0A, 0x09, 0x1B, 'b'};
  // Each byte takes one cell, from column 20 to 25, the line feed and the bell included. Sent
  // through cputs they would have moved the cursor or rung instead.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.cell(20 + i, 24).ch, want[i]) << "column " << 20 + i;
  EXPECT_EQ(s.beeps(), 0u);
  expect_cursor(s, 1, 25);
}

TEST(ConsoleGets, BackspaceErasesTheEcho) {
  ScopedConsole console;
  console.keys().type("abc\b\r");
  conio::gotoxy(20, 24);
  std::array<char, 81> buf{};
  conio::read_line(buf.data(), buf.size());
  EXPECT_STREQ(buf.data(), "ab");
  expect_screen(console.screen(), {{20, 24, "ab"}});
}

TEST(ConsoleGets, EchoNeverWrapsPastColumnEighty) {
  ScopedConsole console;
  // Puts a D in column 1 of row 4, so an echo that ran over into the next row would overwrite it.
  mark_rows();
  const std::string typed = "0123456789abcdefghij";
  console.keys().type(typed + "\r");
  conio::gotoxy(75, 3);
  std::array<char, 81> buf{};
  conio::read_line(buf.data(), buf.size());
  EXPECT_EQ(std::string(buf.data()), typed);  // stored whole, only the echo stops
  const Screen& s = console.screen();
  // Columns 75 to 79 take the first five characters. Column 80 stays blank, because a character
  // written there would move the cursor to the next row at once.
  EXPECT_EQ(testing_support::text_at(s, 75, 3, 5), "01234");
  const std::uint8_t last = s.cell(80, 3).ch;
  EXPECT_EQ(last, ' ') << "column 80 holds " << int{last};
  EXPECT_EQ(testing_support::trimmed_row(s, 4), "D");  // the next row is untouched
  expect_cursor(s, 1, 4);
}

TEST(ConsoleGets, LongInputOnTheLastRowScrollsOnlyForTheEnter) {
  ScopedConsole console;
  mark_rows();
  console.keys().type(std::string(30, 'w') + "\r");
  conio::gotoxy(70, 25);
  std::array<char, 81> buf{};
  conio::read_line(buf.data(), buf.size());
  EXPECT_EQ(std::string(buf.data()), std::string(30, 'w'));
  const Screen& s = console.screen();
  // One scroll: row 1 now holds what row 2 held, the echo sits on row 24.
  EXPECT_EQ(s.cell(1, 1).ch, 'B');
  EXPECT_EQ(s.cell(1, 24).ch, 'Y');
  EXPECT_EQ(testing_support::text_at(s, 70, 24, 9), std::string(9, 'w'));
  EXPECT_EQ(testing_support::trimmed_row(s, 25), "");
  expect_cursor(s, 1, 25);
}

TEST(ConsoleGets, EndOfInputThrows) {
  ScopedConsole console;
  console.keys().type("12");
  std::array<char, 81> buf{};
  EXPECT_THROW(conio::read_line(buf.data(), buf.size()), conio::InputEnded);
}

// --- Line entry of an entry screen: Esc and pasted text ----------------------

char* entry_line(std::array<char, 42>& buf) {
  // The array of 42 is exactly the limit of 40 plus two bytes. The limit is set again on each
  // call, and the result points into buf or is null when Esc gave the line up, so buf must outlive
  // it.
  buf[0] = 40;
  return conio::cgets_entry(buf.data());
}

TEST(ConsoleEntry, TypedEscGivesTheLineUp) {
  ScopedConsole console;
  console.keys().type(
      "ab\x1b"
      "cd\r");
  std::array<char, 42> buf{};
  // The letters typed before Esc are not handed over: a null result is how a caller tells a
  // cancelled line from an empty one.
  EXPECT_EQ(entry_line(buf), nullptr);
  EXPECT_EQ(console.keys().pending(), 3u) << "the keys after Esc stay for the next screen";
}

TEST(ConsoleEntry, PastedTextFillsLinesAndALineBreakEndsEach) {
  struct Case {
    const char* name;
    std::string pasted;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF is one break", "ab\r\ncd\r\nef\r", {"ab", "cd", "ef"}},
      {"LF alone", "ab\ncd\n", {"ab", "cd"}},
      {"CR alone", "ab\rcd\r", {"ab", "cd"}},
      {"LF CR is two breaks", "ab\n\rcd\r", {"ab", "", "cd"}},
      {"a blank line between", "ab\r\n\r\ncd\n", {"ab", "", "cd"}},
      {"control bytes and Esc are refused",
       "a\tb\x1b\x08\x7f"
       "c\n",
       {"abc"}},
      {"past 39 characters dropped", std::string(45, 'x') + "\n", {std::string(39, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedConsole console;
    // The paste is put in once and then read one line per call, so what was learned at the end of
    // one line has to last into the next. After "ab\r" the following call must skip the \n that
    // completes the break, or it would return an empty line.
    console.keys().paste(c.pasted);
    for (const std::string& want : c.lines) {
      std::array<char, 42> buf{};
      const char* got = entry_line(buf);
      // Has to stop the test, because building a string from a null pointer is undefined.
      ASSERT_NE(got, nullptr);
      // Pasted control bytes have no editing effect: the Backspace in "a\tb\x1b\x08\x7fc" does not
      // erase b, and the Esc does not give the line up, so the result is abc.
      EXPECT_EQ(std::string(got), want);
    }
    EXPECT_EQ(console.keys().pending(), 0u);
    EXPECT_EQ(console.screen().beeps(), 0u);
  }
}

TEST(ConsoleEntry, OtherKeyWaitsDropAPasteWithOneBell) {
  ScopedConsole console;
  console.keys().paste("y\r1");
  console.keys().type("n");
  // The three pasted bytes are skipped, Enter among them, and only the typed n is returned. Pasted
  // text thus cannot answer a single-key question, and the whole paste costs one bell, not three.
  EXPECT_EQ(conio::getche(), 'n');
  EXPECT_EQ(console.screen().beeps(), 1u);
  console.keys().paste("1\r");
  console.keys().type("q\r");
  std::array<char, 81> answer{};
  // read_line drops a paste in the same way, so the pasted 1 is not stored and its CR does not end
  // the answer. The count of bells runs on within one console, from 1 to 2.
  conio::read_line(answer.data(), answer.size());
  EXPECT_EQ(std::string(answer.data()), "q");
  EXPECT_EQ(console.screen().beeps(), 2u);
}

// What a console remembers of a paste is its own: a console that comes
// after one left mid-paste starts afresh.
TEST(ConsoleEntry, PasteStateStaysWithItsConsole) {
  {
    ScopedConsole earlier;
    earlier.keys().paste("ab");
    EXPECT_THROW(conio::getch(), conio::InputEnded);  // dropping the paste when input ended
    EXPECT_EQ(earlier.screen().beeps(), 1u);
  }
  {
    ScopedConsole later;
    later.keys().paste("x");
    later.keys().type("n");
    EXPECT_EQ(conio::getche(), 'n');
    // If the note that a paste had already rung were shared between consoles, this one would stay
    // silent and the count would be 0.
    EXPECT_EQ(later.screen().beeps(), 1u) << "its own paste rings its own bell";
  }
  {
    ScopedConsole earlier;
    earlier.keys().paste("ab\r");
    std::array<char, 42> buf{};
    // Leaves the reader in the state where a following LF would be taken as the second half of a
    // CR LF break.
    ASSERT_NE(entry_line(buf), nullptr);  // it ended on a pasted CR
  }
  ScopedConsole later;
  // Carried over, that state would swallow the first LF, and the first line read would be "cd"
  // instead of the empty one.
  later.keys().paste("\ncd\n");
  for (const std::string want : {"", "cd"}) {
    std::array<char, 42> buf{};
    const char* got = entry_line(buf);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), want) << "a LF first is a line break of its own";
  }
}

}  // namespace
