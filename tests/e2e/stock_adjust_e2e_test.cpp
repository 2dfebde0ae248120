// A stock file's entry of only offset and padding, through the real
// companion: the built-in or catalogue stock it adjusts, as tagsmith stock
// --show tells it and as the alignment sheet draws it (pdftotext -bbox).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::CommandResult;
using testing_support::PdfWord;
using testing_support::TempDir;

// Runs the companion's stock subcommand as a child process and checks what a stock file entry does
// to stock the tool already knows. The tests write an entry into a temporary directory, call run,
// and match standard output line by line through has_line, with literal guarding the paths put
// into the patterns. Each figure shown must name its origin: built in, a template file, or the
// stock file and line that changed it. The alignment sheet is checked by drawing it without and
// then with the entry and comparing where number_at finds a cell's number. Malformed requests and
// entries must end with status 2.
constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";
constexpr double kMm = 72 / 25.4;

// Points the tool at the installed catalogue, so the tests that use Avery 5160 need the libglabels
// templates at kInstalled. The directory is the child's own for the run, which is why relative
// names such as s.toml work in the arguments.
CommandResult run(const TempDir& dir, std::vector<std::string> args) {
  return testing_support::tagsmith(dir, std::move(args),
                                   {.env = {std::string("TAGSMITH_TEMPLATES=") + kInstalled}});
}

// The stock file where a user keeps it, ~/.config/tagsmith/stock.toml.
std::string user_stock_file(const TempDir& dir, const std::string& text) {
  // Makes .config and tagsmith in one call, before the file is written into them.
  std::filesystem::create_directories(dir.file(".config/tagsmith"));
  dir.write(".config/tagsmith/stock.toml", text);
  // The tool is expected to print this same path as the origin of an adjustment, so callers build
  // their patterns from it.
  return dir.file(".config/tagsmith/stock.toml");
}

// A path as a regular expression matching just that.
std::string literal(const std::string& text) {
  // Puts a backslash before each character with a meaning in a pattern: s.toml becomes s\.toml. In
  // the replacement, $& stands for the character matched.
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The pattern must cover a whole line, since it is held between a line start and a line end. It is
// pasted in without a group, so an alternative with | at its top level would escape one of the two
// anchors.
bool has_line(const std::string& out, const std::string& pattern) {
  return std::regex_search(out, std::regex("(^|\n)" + pattern + "(\n|$)"));
}

TEST(StockAdjustE2E, ShowTellsEveryFigureOfABuiltInAndTheOffsetAdjustedByTheStockFile) {
  const TempDir dir;
  const std::string file =
      user_stock_file(dir, "# my printer\n[letter-2x5]\noffset = \"0.5,-1mm\"\n");
  const CommandResult r = run(dir, {"stock", "--show", "letter-2x5"});
  ASSERT_TRUE(r.status.exited && r.status.code == 0) << r.err;
  // Avery 5163: 4 x 2 in labels, 2 across 5 down on Letter, 5/32 in and
  // 1/2 in margins, pitches 4 3/16 in and 2 in; padding 1/16 in.
  const std::string builtin = " +built in";
  // Inches are shown to three decimals: 5/32 is 0.15625 and shows as 0.156, 4 3/16 as 4.188, 1/16
  // as 0.063. The unit after the second number of the offset serves both, and a negative second
  // number means up. Only the offset names the stock file; the other figures keep their built-in
  // origin.
  for (const std::string& line : {
           std::string(R"(letter-2x5 \(box codes 5163, 8163\))"),
           R"(page +8\.5in x 11in \(letter\))" + builtin,
           R"(label +4in x 2in)" + builtin,
           R"(grid +2 across, 5 down)" + builtin,
           R"(margins +left 0\.156in, top 0\.5in)" + builtin,
           R"(pitch +4\.188in across, 2in down)" + builtin,
           R"(padding +0\.063in)" + builtin,
           R"(offset +0\.5mm right, 1mm up +adjusted by )" + literal(file) + ":3",
       }) {
    EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
  }
  // The listing says so too.
  const CommandResult listing = run(dir, {"stock"});
  EXPECT_TRUE(has_line(listing.out, R"(letter-2x5 +letter +4x2in +2 x 5 +built-in, adjusted by )" +
                                        literal(file) + R"(:3; box codes 5163, 8163)"))
      << listing.out;
  // By a box code, the same stock.
  const CommandResult by_code = run(dir, {"stock", "--show", "5163"});
  // Equal output means the heading gives the stock's name, not the code asked for, and the
  // adjustment is found by code as well.
  EXPECT_EQ(by_code.out, r.out);
}

TEST(StockAdjustE2E, ACatalogueTemplateTakesAnOffsetAndPaddingUnderAnySpellingOfItsName) {
  const TempDir dir;
  dir.write("s.toml", "[avery-5160]\npadding = \"2mm\"\noffset = \"-1,2mm\"\n");
  const CommandResult r = run(dir, {"stock", "--stock-file", "s.toml", "--show", "Avery 5160"});
  ASSERT_TRUE(r.status.exited && r.status.code == 0) << r.err;
  // Avery's figures for 5160: 2 5/8 x 1 in, 3 across 10 down, 5/32 and
  // 1/2 in margins, pitches 2 25/32 and 1 in.
  const std::string from =
      " +template " + literal(std::string(kInstalled) + "/avery-us-templates.xml");
  // The first and the last two elements are wrapped in std::string because a braced list in a
  // range-for needs one type throughout.
  for (const std::string& line : {
           std::string("avery-5160"),
           R"(page +8\.5in x 11in \(letter\))" + from,
           R"(label +2\.625in x 1in)" + from,
           R"(grid +3 across, 10 down)" + from,
           R"(margins +left 0\.156in, top 0\.5in)" + from,
           R"(pitch +2\.781in across, 1in down)" + from,
           std::string(R"(padding +2mm +adjusted by s\.toml:2)"),
           std::string(R"(offset +1mm left, 2mm down +adjusted by s\.toml:3)"),
       }) {
    EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
  }
}

TEST(StockAdjustE2E, AStockOfTheFilesOwnIsShownWithItsFileAndLine) {
  const TempDir dir;
  dir.write("s.toml",
            "\n[shop-2x2]\npage = \"a4\"\nlabel = \"100x140mm\"\nacross = 2\ndown = 2\n"
            "left = \"5mm\"\ntop = \"8mm\"\npitch_x = \"100mm\"\npitch_y = \"140mm\"\n");
  const CommandResult r = run(dir, {"stock", "--stock-file", "s.toml", "--show", "shop-2x2"});
  ASSERT_TRUE(r.status.exited && r.status.code == 0) << r.err;
  EXPECT_TRUE(has_line(r.out, R"(label +100mm x 140mm +s\.toml:2)")) << r.out;
  EXPECT_TRUE(has_line(r.out, R"(margins +left 5mm, top 8mm +s\.toml:2)")) << r.out;
  EXPECT_TRUE(has_line(r.out, R"(offset +0, 0 +s\.toml:2)")) << r.out;
}

struct Refusal {
  const char* text;
  const char* message;
};

TEST(StockAdjustE2E, AnAdjustmentOfNoKnownStockIsRefusedByFileLineAndKey) {
  const Refusal cases[] = {
      {"[letter-2x5]\noffset = \"1,1mm\"\n\n[letter-9x9]\noffset = \"1,1mm\"\n",
       "s.toml:5: stock [letter-9x9], key offset: no built-in or catalogue stock has this name"},
      {"[shop]\npadding = \"1mm\"\n", "s.toml:2: stock [shop], key padding: no built-in"},
      {"[\"Avery 99999\"]\noffset = \"1,1mm\"\n", "s.toml:2: stock [Avery 99999], key offset:"},
  };
  for (const Refusal& c : cases) {
    const TempDir dir;
    dir.write("s.toml", c.text);
    // Listing, showing and drawing must all refuse the file, even when the stock asked for is
    // letter-2x5 and the bad entry is another one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"stock", "--stock-file", "s.toml"},
          {"stock", "--stock-file", "s.toml", "--show", "letter-2x5"},
          {"stock", "--stock-file", "s.toml", "--test", "letter-2x5", "-o", "t.pdf"}}) {
      const CommandResult r = run(dir, args);
      EXPECT_TRUE(r.status.exited && r.status.code == 2) << c.text << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.pdf")));
  }
}

// The centre of the number of `cell` on the alignment sheet.
std::pair<double, double> number_at(const std::string& pdf, int cell) {
  const auto pages = testing_support::pdf_words(pdf);
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // and the return below keeps pages[0] from being read when there is no page.
  EXPECT_EQ(pages.size(), 1u);
  if (pages.empty()) return {0, 0};
  // The rulers number their centimetres too, in small type.
  const PdfWord* word = nullptr;
  for (const PdfWord& w : pages[0]) {
    // The largest type wins, which picks the cell's number over a ruler's equal digit; on a tie
    // the first word found stays.
    if (w.text == std::to_string(cell) && (word == nullptr || w.font_size() > word->font_size())) {
      word = &w;
    }
  }
  EXPECT_NE(word, nullptr) << "cell " << cell;
  if (word == nullptr) return {0, 0};
  return {word->centre_x(), word->centre_y()};
}

struct Moved {
  const char* stock;
  const char* entry;
  int cell;
  double x, y;  // the cell's centre, unmoved, in points
  // The shift the entry should cause, in points, with y growing downwards: 3 mm is 3 * 72 / 25.4,
  // about 8.5.
  double dx, dy;
};

TEST(StockAdjustE2E, TheAlignmentSheetIsMovedByTheOffset) {
  // The second case asks by box code 5163 while the entry is named letter-2x5, so the offset must
  // reach the sheet by either name. Its cell 10 is centred at 456.75, 684: one pitch of 301.5
  // across and four of 144 down from cell 1.
  const Moved cases[] = {
      // letter-2x5, cell 1: 5/32 in + 2 in across, 1/2 in + 1 in down.
      {"letter-2x5", "[letter-2x5]\noffset = \"3,-4mm\"\n", 1, 11.25 + 144, 36 + 72, 3 * kMm,
       -4 * kMm},
      // Its cell 10: 4 3/16 in further across, 4 x 2 in further down.
      {"5163", "[letter-2x5]\noffset = \"3,-4mm\"\n", 10, 11.25 + 301.5 + 144, 36 + 576 + 72,
       3 * kMm, -4 * kMm},
      // Avery 5160, cell 1: 5/32 in + 1 5/16 in across, 1/2 in + 1/2 in down.
      {"Avery 5160", "[\"Avery 5160\"]\noffset = \"-2,3mm\"\n", 1, 11.25 + 94.5, 36 + 36, -2 * kMm,
       3 * kMm},
  };
  for (const Moved& c : cases) {
    const TempDir dir;
    // This sheet has to be drawn before the stock file exists; otherwise both sheets would carry
    // the offset and the difference would be 0.
    const CommandResult plain = run(dir, {"stock", "--test", c.stock, "-o", "plain.pdf"});
    ASSERT_TRUE(plain.status.exited && plain.status.code == 0) << plain.err;
    user_stock_file(dir, c.entry);
    const CommandResult moved = run(dir, {"stock", "--test", c.stock, "-o", "moved.pdf"});
    ASSERT_TRUE(moved.status.exited && moved.status.code == 0) << moved.err;
    const auto [x0, y0] = number_at(dir.file("plain.pdf"), c.cell);
    const auto [x1, y1] = number_at(dir.file("moved.pdf"), c.cell);
    EXPECT_NEAR(x0, c.x, 2) << c.stock;
    EXPECT_NEAR(y0, c.y, 2) << c.stock;
    // The absolute position is allowed 2 points, since the box of a printed number need not be
    // centred exactly on its cell. Here the same number is measured twice, so that error cancels
    // and 0.05 is enough.
    EXPECT_NEAR(x1 - x0, c.dx, 0.05) << c.stock;
    EXPECT_NEAR(y1 - y0, c.dy, 0.05) << c.stock;
  }
}

TEST(StockAdjustE2E, ShowGoesAloneAndNamesTheNearestStockWhenThereIsNone) {
  const TempDir dir;
  // The stock exists, so only the pairing of --show with --test can be the reason for the refusal.
  const CommandResult both = run(dir, {"stock", "--show", "letter-2x5", "--test", "letter-2x5"});
  EXPECT_TRUE(both.status.exited && both.status.code == 2) << both.err;
  EXPECT_NE(both.err.find("--show NAME goes alone"), std::string::npos) << both.err;
  const CommandResult none = run(dir, {"stock", "--show", "letter-2x6"});
  EXPECT_TRUE(none.status.exited && none.status.code == 2) << none.err;
  EXPECT_NE(none.err.find("there is no stock named letter-2x6"), std::string::npos) << none.err;
}

}  // namespace
