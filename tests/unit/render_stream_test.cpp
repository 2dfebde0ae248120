// The printer-stream interpreter: what lands in which cell, and streams
// that are cut short, unknown or random.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "render/output.hpp"
#include "render/stream.hpp"
#include "support/example_label.hpp"

namespace {

using render::Cell;
using render::interpret;
using render::Interpretation;
using render::Page;
using testing_support::example_label;
using testing_support::kDoubleFrame;
using testing_support::kSingleFrame;

// A row may be shorter than the page is wide, so a cell past the end of a row or of the page reads
// as a default Cell. That Cell is static because the result is a reference and must outlive the
// call. Row and column must not be negative.
const Cell& at(const Page& page, int row, int column) {
  static const Cell blank;
  if (row >= static_cast<int>(page.rows.size())) return blank;
  const auto& line = page.rows[static_cast<std::size_t>(row)];
  if (column >= static_cast<int>(line.size())) return blank;
  return line[static_cast<std::size_t>(column)];
}

// The printed characters of a row, one per character (a wide one once).
std::string row_bytes(const Page& page, int row) {
  std::string out;
  if (row >= static_cast<int>(page.rows.size())) return out;
  for (const Cell& c : page.rows[static_cast<std::size_t>(row)]) {
    if (!c.covered) out.push_back(static_cast<char>(c.byte));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(RenderStream, ExampleLabelCellByCell) {
  const Interpretation printed = interpret(example_label(kDoubleFrame));
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_EQ(printed.unknown_commands, 0u);
  EXPECT_FALSE(printed.cut_short);
  const Page& page = printed.pages[0];
  EXPECT_EQ(page.columns(), 52);
  EXPECT_EQ(page.row_count(), 16);
  // Cells keep the byte that was sent, not the character it is drawn as: \xC9 is the corner that
  // render_text turns into ╔.
  EXPECT_EQ(at(page, 0, 0).byte, 0xC9);
  EXPECT_EQ(at(page, 0, 51).byte, 0xBB);
  EXPECT_EQ(at(page, 15, 0).byte, 0xC8);
  EXPECT_EQ(at(page, 15, 51).byte, 0xBC);
  // The divider takes two rows, 7 and 8; its left end is checked on the first and its right end on
  // the second.
  EXPECT_EQ(at(page, 7, 0).byte, 0xCC);
  EXPECT_EQ(at(page, 8, 51).byte, 0xB9);

  // FROM line 1: 12 blank columns, 14 wide characters, 10 blank columns;
  // the space that ends ESC W takes no column.
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(at(page, 2, c).byte, ' ') << c;
  const std::string name = "ACME SUPPLY CO";
  for (int i = 0; i < 14; ++i) {
    // Letter i stands at column 13 + 2 * i with its covered half right after it. The last one, i =
    // 13, takes columns 39 and 40, so the blanks begin at 41.
    const Cell& left = at(page, 2, 13 + 2 * i);
    EXPECT_EQ(left.byte, static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(left.double_width) << i;
    EXPECT_TRUE(at(page, 2, 14 + 2 * i).covered) << i;
  }
  for (int c = 41; c <= 50; ++c) {
    EXPECT_EQ(at(page, 2, c).byte, ' ') << c;
    // Blanks printed while double width was still on would be marked wide or covered, so this
    // shows that the mode ended before them.
    EXPECT_FALSE(at(page, 2, c).double_width || at(page, 2, c).covered) << c;
  }
  EXPECT_EQ(at(page, 2, 51).byte, 0xBA);
  EXPECT_EQ(at(page, 10, 17).byte, 'J');  // 16 blank columns before JOHN SMITH
  EXPECT_EQ(at(page, 10, 51).byte, 0xBA);
  EXPECT_EQ(at(page, 3, 21).byte, '1');
  EXPECT_FALSE(at(page, 3, 21).double_width);

  // The whole label is double-struck.
  for (int r = 0; r < 16; ++r) EXPECT_TRUE(at(page, r, 0).bold) << r;

  const render::CellBox frame = render::framed_extent(page);
  EXPECT_EQ(frame.column, 0);
  EXPECT_EQ(frame.row, 0);
  EXPECT_EQ(frame.columns, 52);
  EXPECT_EQ(frame.rows, 16);
}

TEST(RenderStream, ThreeLabelsGiveThreePages) {
  const std::string label = example_label(kDoubleFrame);
  const Interpretation printed = interpret(label + label + label);
  ASSERT_EQ(printed.pages.size(), 3u);
  for (const Page& page : printed.pages) {
    EXPECT_EQ(page.columns(), 52);
    EXPECT_EQ(page.row_count(), 16);
  }
}

struct PageCountCase {
  const char* name;
  std::string stream;
  std::size_t pages;
};

// gtest finds this overload by the argument's type, in the type's own namespace, and prints the
// name instead of a stream full of control characters.
void PrintTo(const PageCountCase& c, std::ostream* os) { *os << c.name; }

class PageCount : public ::testing::TestWithParam<PageCountCase> {};

TEST_P(PageCount, OnePagePerFormFeedAndALastOneWithPrint) {
  EXPECT_EQ(interpret(GetParam().stream).pages.size(), GetParam().pages);
}

// A form feed ends a page even when the page is blank, so two of them give two pages. What follows
// the last one counts only if it prints something: "\n\n\r" gives no page, and ESC H and ESC W
// after "A\f" add none. That last stream needs its length of 7 because it ends in a zero byte.
INSTANTIATE_TEST_SUITE_P(Streams, PageCount,
                         ::testing::Values(PageCountCase{"Empty", "", 0},
                                           PageCountCase{"TextWithoutFormFeed", "AB\n", 1},
                                           PageCountCase{"OnlyFeeds", "\n\n\r", 0},
                                           PageCountCase{"TwoFormFeeds", "\f\f", 2},
                                           PageCountCase{"TextAfterTheLastFormFeed", "A\fB", 2},
                                           PageCountCase{"ModesAfterTheLastFormFeed",
                                                         std::string("A\f\x1BH\x1BW\x00", 7), 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The X in the stream shows which modes are in force when it is printed. column_of_x counts
// columns from 0 and not characters, so after one wide letter it is 2. The stream is a std::string
// because some cases hold zero bytes.
struct CommandCase {
  const char* name;
  std::string stream;
  std::string row0;  // printed characters of the first row
  int column_of_x;   // where the X lands
  bool wide, bold, underline, italic;
  std::size_t unknown;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, PlaceAndModes) {
  const CommandCase& c = GetParam();
  const Interpretation printed = interpret(c.stream);
  ASSERT_EQ(printed.pages.size(), 1u);
  const Page& page = printed.pages[0];
  EXPECT_EQ(row_bytes(page, 0), c.row0);
  const Cell& x = at(page, 0, c.column_of_x);
  EXPECT_EQ(x.byte, 'X');
  EXPECT_EQ(x.double_width, c.wide);
  EXPECT_EQ(x.bold, c.bold);
  EXPECT_EQ(x.underline, c.underline);
  EXPECT_EQ(x.italic, c.italic);
  EXPECT_EQ(printed.unknown_commands, c.unknown);
  EXPECT_FALSE(printed.cut_short);
}

// Literals are split after \x1B where a following letter or digit would be read as part of the hex
// number. In WideOffBySpace the wide a takes columns 0 and 1, so X lands in 2; in BackspaceWide \b
// goes back one wide character, from 4 to 2. Several skipped commands have X (\x58) among their
// data, so a wrong length would print some of it: BitImage announces 2 columns of 3 bytes each,
// and of its seven X's the last one is print.
INSTANTIATE_TEST_SUITE_P(
    EscP, Commands,
    ::testing::Values(
        CommandCase{"Plain", "aX", "aX", 1, false, false, false, false, 0},
        CommandCase{"WideByBitZero", std::string("\x1BW\x01X"), "X", 0, true, false, false, false,
                    0},
        CommandCase{"WideByAsciiOne", "\x1BW1X", "X", 0, true, false, false, false, 0},
        CommandCase{"WideOffBySpace",
                    "\x1BW\x01"
                    "a\x1BW X",
                    "aX", 2, false, false, false, false, 0},
        CommandCase{"WideOffByAsciiZero",
                    "\x1BW\x01"
                    "a\x1BW0X",
                    "aX", 2, false, false, false, false, 0},
        CommandCase{"DoubleStrike", "\x1BGX\x1BH", "X", 0, false, true, false, false, 0},
        CommandCase{"StrikeOff", "\x1BG\x1BHX", "X", 0, false, false, false, false, 0},
        CommandCase{"Emphasized",
                    "\x1B"
                    "EX\x1B"
                    "F",
                    "X", 0, false, true, false, false, 0},
        CommandCase{"Underline", "\x1B-1X\x1B-0", "X", 0, false, false, true, false, 0},
        CommandCase{"Italic",
                    "\x1B"
                    "4X\x1B"
                    "5",
                    "X", 0, false, false, false, true, 0},
        CommandCase{"ResetEndsEveryMode",
                    "\x1BG\x1B"
                    "E\x1B-1\x1B"
                    "4\x1BW1\x1B@X",
                    "X", 0, false, false, false, false, 0},
        CommandCase{"ShiftOutWidensTheLine", "\x0EX", "X", 0, true, false, false, false, 0},
        CommandCase{"CarriageReturnOverprints", "ab\rX", "Xb", 0, false, false, false, false, 0},
        CommandCase{"SpaceOverPrintLeavesIt", "X\r ", "X", 0, false, false, false, false, 0},
        CommandCase{"UnderscoreOverPrintUnderlines", "X\b_", "X", 0, false, false, true, false, 0},
        CommandCase{"BackspaceWide", "\x1BW1ab\bX", "aX", 2, true, false, false, false, 0},
        CommandCase{"TabToColumnEight", "ab\tX", "ab      X", 8, false, false, false, false, 0},
        CommandCase{"OtherControlsPrintNothing", "\x07\x11X", "X", 0, false, false, false, false,
                    0},
        // Commands without effect on the picture are skipped whole.
        CommandCase{"MasterSelect", "\x1B!\x30X", "X", 0, false, false, false, false, 1},
        CommandCase{"LineSpacing",
                    "\x1B"
                    "3\x24X",
                    "X", 0, false, false, false, false, 1},
        CommandCase{"PageLengthInLines",
                    "\x1B"
                    "CBX",
                    "X", 0, false, false, false, false, 1},
        CommandCase{"PageLengthInInches",
                    std::string("\x1B"
                                "C\x00\x0BX",
                                5),
                    "X", 0, false, false, false, false, 1},
        CommandCase{"Graphics", std::string("\x1BK\x03\x00\x58\x58\x58X", 8), "X", 0, false, false,
                    false, false, 1},
        CommandCase{"BitImage",
                    std::string("\x1B*\x21\x02\x00"
                                "XXXXXXX",
                                12),
                    "X", 0, false, false, false, false, 1},
        CommandCase{"ExtendedCommand", std::string("\x1B(U\x01\x00\x0AX", 7), "X", 0, false, false,
                    false, false, 1},
        CommandCase{"TabStops",
                    std::string("\x1B"
                                "D\x04\x58\x00X",
                                6),
                    "X", 0, false, false, false, false, 1},
        CommandCase{"Unknown", "\x1B\x01X", "X", 0, false, false, false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderStream, LineFeedStartsAtTheLeftMargin) {
  // The vertical tab \x0B moves down a line as \n does, and both return to column 0, or "cd" and
  // "e" would be indented. The literal is split because \x0Be would be one hex number.
  const Interpretation printed = interpret(
      "ab\ncd\x0B"
      "e");
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_EQ(row_bytes(printed.pages[0], 0), "ab");
  EXPECT_EQ(row_bytes(printed.pages[0], 1), "cd");
  EXPECT_EQ(row_bytes(printed.pages[0], 2), "e");
}

TEST(RenderStream, EveryCutOfTheExampleReadsWithoutHarm) {
  const std::string label = example_label(kDoubleFrame);
  for (std::size_t n = 0; n <= label.size(); ++n) {
    const std::string cut = label.substr(0, n);
    const Interpretation printed = interpret(cut);
    // A cut falls inside a command right after ESC, or after ESC W while its argument is missing.
    // This holds as long as ESC W is the one command in the label that takes an argument; another
    // would need a term of its own here.
    const bool inside_command = (n >= 1 && label[n - 1] == '\x1B') ||
                                (n >= 2 && label[n - 2] == '\x1B' && label[n - 1] == 'W');
    EXPECT_EQ(printed.cut_short, inside_command) << n;
    EXPECT_LE(printed.pages.size(), 1u) << n;
    for (const Page& page : printed.pages) EXPECT_LE(page.columns(), 52) << n;
    render::render_text(printed.pages, true);
  }
}

TEST(RenderStream, CutInsideLongerCommands) {
  // The streams stop in different places: half way through a two-byte count, after 2 of 5
  // announced data bytes, before a first argument, after the zero that announces a page length in
  // inches, and in a tab list without its closing zero. The lengths 6 and 3 keep the zero bytes in
  // the string.
  for (const std::string& stream : {std::string("\x1BK\x05"),
                                    std::string("\x1BK\x05\x00"
                                                "ab",
                                                6),
                                    std::string("\x1B*"),
                                    std::string("\x1B"
                                                "C\x00",
                                                3),
                                    std::string("\x1B(U\x01"),
                                    std::string("\x1B"
                                                "D\x04"),
                                    std::string("\x1B-"), std::string("\x1B!")}) {
    EXPECT_TRUE(interpret(stream).cut_short) << stream.size();
  }
}

TEST(RenderStream, PrintPastTheLargestPageIsDroppedAndCounted) {
  // Ten characters more than a row can hold. They do not widen the page, and clipped_cells counts
  // each of them.
  const std::string line(render::kMaxColumns + 10, 'x');
  const Interpretation printed = interpret(line);
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_EQ(printed.pages[0].columns(), render::kMaxColumns);
  EXPECT_EQ(printed.clipped_cells, 10u);
}

TEST(RenderStream, RandomBytesGiveSanePages) {
  std::mt19937 rng(11);  // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so a failure replays
  std::uniform_int_distribution<int> byte(0, 255);
  // Mostly commands and controls, so that they meet each other often.
  const std::string favourites = "\x1B\x1B\x1BWGHEF-45@\n\r\f\b\t\x0E\x14K*(C";
  for (int run = 0; run < 300; ++run) {
    std::string stream;
    const int length = std::uniform_int_distribution<int>(0, 600)(rng);
    std::size_t feeds = 0;
    for (int i = 0; i < length; ++i) {
      // About half of the bytes come from favourites, where ESC is listed three times so that it
      // is drawn more often. The rest can be any value, form feeds included, so feeds is counted
      // after the choice is made.
      const int b = byte(rng);
      const char c = b < 128 ? favourites[static_cast<std::size_t>(b) % favourites.size()]
                             : static_cast<char>(byte(rng));
      if (c == '\f') ++feeds;
      stream.push_back(c);
    }
    const Interpretation printed = interpret(stream);
    // An upper bound and not an equality: a form feed among a command's data does not end a page,
    // and what follows the last one counts only with print.
    EXPECT_LE(printed.pages.size(), feeds + 1) << run;
    for (const Page& page : printed.pages) {
      EXPECT_LE(page.columns(), render::kMaxColumns) << run;
      // \b and \r can bring new print onto either half of a wide character. Both directions are
      // checked, so a half left behind without its partner is caught.
      for (const auto& row : page.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
          // A wide character's right half is always there, and only there.
          if (row[c].double_width) {
            // Has to be an ASSERT: with a wide character in the last column the next line would
            // read past the end of the row.
            ASSERT_LT(c + 1, row.size()) << run;
            EXPECT_TRUE(row[c + 1].covered) << run;
          }
          if (row[c].covered) {
            // At c = 0 the index c - 1 would wrap round to the largest size_t, so the test stops
            // here first.
            ASSERT_GT(c, 0u) << run;
            EXPECT_TRUE(row[c - 1].double_width) << run;
          }
        }
      }
    }
    // Even runs draw in UTF-8 and odd ones in ASCII, so both ways meet random pages.
    render::render_text(printed.pages, run % 2 == 0);
  }
}

}  // namespace
