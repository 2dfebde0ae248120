// Labels on sheet stock and rolls through the real companion: where the
// labels land (pdftotext -bbox), the pages (pdfinfo), the faults it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "e2e/harness/trickling_service.hpp"
#include "support/example_label.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::TempDir;
using testing_support::TricklingService;
using Env = std::vector<std::pair<std::string, std::string>>;

// Outcome of one run. The texts are kept whole so that a test can compare them exactly or search
// them for fragments.
struct Result {
  // The exit code, or 128 plus the signal number when the run was killed.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs tagsmith in `dir` (also HOME, with no user stock file), descriptor
// 4 open on `fd4_file` when one is named, with `env` added.
Result run_tagsmith(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& fd4_file = {}, const Env& env = {}) {
  // Five minutes is far above the 2 s printer timeout set in the trickling test, so that test
  // measures the program's own deadline and not this one.
  testing_support::CompanionRun run{.timeout = std::chrono::minutes(5)};
  // An empty name leaves fd4_path at its default, which is how the trickling test runs without a
  // descriptor 4 of its own.
  if (!fd4_file.empty()) run.fd4_path = fd4_file;
  // emplace_back returns the new string, so the value is appended in place and one entry reads
  // NAME=value, as in TAGSMITH_PRINTER_TIMEOUT=2.
  for (const auto& [name, value] : env) run.env.emplace_back(name + "=").append(value);
  const testing_support::CommandResult done = testing_support::tagsmith(dir, args, run);
  // A run killed by a signal maps to 128 plus its number, as shells do. Signal 11 gives 139, which
  // cannot pass for the 0, 1 or 2 that the tests expect.
  return {done.status.exited ? done.status.code : 128 + done.status.signal, done.out, done.err};
}

// The words of each page and the page sizes, as poppler reads them.
using Word = testing_support::PdfWord;
using testing_support::find_pdf_word;
using testing_support::pdf_page_sizes;
using testing_support::pdf_words;

// The 2 x 5 test stock below: 4 x 2 in labels from (0.25 in, 0.5 in).
struct Cell {
  // The top left corner and the size, in points of 1/72 in, with y growing down the page like the
  // word boxes that inside() compares them with.
  double x, y, w, h;
};
// Cells count from 1, left to right and then down. For k = 4 the column is 1 and the row is 1,
// giving x = 18 + 288 = 306 and y = 36 + 144 = 180. The constants are kTestStock's inches times 72
// and must change together with it.
Cell test_cell(int k) {
  const int column = (k - 1) % 2, row = (k - 1) / 2;
  return {18 + column * 288.0, 36 + row * 144.0, 288, 144};
}
// The whole box of the word has to lie in the cell, borders included. A word that straddles two
// cells is in neither.
bool inside(const Word& w, const Cell& c) {
  return w.x0 >= c.x && w.x1 <= c.x + c.w && w.y0 >= c.y && w.y1 <= c.y + c.h;
}

// The grid ends at 0.25 + 2 x 4 = 8.25 in across and 0.5 + 5 x 2 = 10.5 in down, so it fits the
// page, and the labels touch without overlapping. Several tests find and replace pieces of this
// text literally, so changed spacing or quoting here breaks their searches.
const std::string kTestStock = R"([test-2x5]
page = "8.5x11in"
label = "4x2in"
across = 2
down = 5
left = "0.25in"
top = "0.5in"
pitch_x = "4in"
pitch_y = "2in"
)";

// Three addresses whose first lines tell the labels apart.
const std::string kAddresses =
    "ALPHA\r\n1 A ST\r\nAVILLE\r\n\r\n\r\n"
    "BRAVO\r\n2 B ST\r\nBVILLE\r\n\r\n\r\n"
    "CHARLIE\r\n3 C ST\r\nCVILLE\r\n\r\n\r\n";

class SheetsE2E : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a test may overwrite these files without
  // touching another's.
  void SetUp() override {
    dir.write("header.dta", testing_support::kExampleHeaderFile);
    dir.write("add.dta", kAddresses);
    dir.write("stock.toml", kTestStock);
  }
  // Takes the arguments by value because it puts the command in front and the shared options
  // behind. The stock file is passed by name on each call, so a test that rewrites stock.toml
  // first gets its own version used.
  Result preview(std::vector<std::string> args) {
    args.insert(args.begin(), "preview");
    for (const char* a : {"--stock-file", "stock.toml", "-o", "out.pdf"}) args.emplace_back(a);
    return run_tagsmith(dir, args);
  }
  TempDir dir;
};

TEST_F(SheetsE2E, LabelsStandInsideTheCellsTheyFillFromTheStartCell) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, int>> name_in_cell;
  };
  // The cases fix three rules: filling starts at cell 1 unless --start moves it, the labels keep
  // the order of the arguments (3 before 1), and copies of one label stand next to each other.
  const Case cases[] = {
      {{"1", "2", "3", "--stock", "test-2x5"}, {{"ALPHA", 1}, {"BRAVO", 2}, {"CHARLIE", 3}}},
      {{"1", "2", "3", "--stock", "test-2x5", "--start", "4"},
       {{"ALPHA", 4}, {"BRAVO", 5}, {"CHARLIE", 6}}},
      {{"3", "1", "--stock", "test-2x5", "--copies", "2"},
       {{"CHARLIE", 1}, {"CHARLIE", 2}, {"ALPHA", 3}, {"ALPHA", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = preview(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    // 8.5 x 11 in at 72 points to the inch.
    EXPECT_EQ(pdf_page_sizes(dir.file("out.pdf")), std::vector<std::string>{"612x792"});
    const auto pages = pdf_words(dir.file("out.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    // Counting the names catches a label drawn too often or in a cell nobody asked for, which the
    // search by cell below would miss.
    std::map<std::string, int> seen;
    for (const Word& w : pages[0]) {
      if (w.text == "ALPHA" || w.text == "BRAVO" || w.text == "CHARLIE") ++seen[w.text];
    }
    std::map<std::string, int> expected;
    for (const auto& [name, cell] : c.name_in_cell) ++expected[name];
    EXPECT_EQ(seen, expected);
    for (const auto& [name, cell] : c.name_in_cell) {
      bool found = false;
      // With --copies a name stands on the page twice, so the search goes through all the words
      // and does not stop at a first match that may lie in the other cell.
      for (const Word& w : pages[0])
        found = found || (w.text == name && inside(w, test_cell(cell)));
      EXPECT_TRUE(found) << name << " is not inside cell " << cell;
    }
  }
}

TEST_F(SheetsE2E, ElevenLabelsOnTenCellsTakeTwoSheets) {
  // The tenth argument, ALPHA's, fills the last cell of the first sheet. The eleventh, BRAVO's,
  // must open the second sheet at cell 1, with no ALPHA beside it.
  const Result r =
      preview({"1", "2", "3", "1", "2", "3", "1", "2", "3", "1", "2", "--stock", "test-2x5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pdf_page_sizes(dir.file("out.pdf")), (std::vector<std::string>{"612x792", "612x792"}));
  const auto pages = pdf_words(dir.file("out.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  const Word* last = find_pdf_word(pages[1], "BRAVO");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(inside(*last, test_cell(1)));
  EXPECT_EQ(find_pdf_word(pages[1], "ALPHA"), nullptr);
}

TEST_F(SheetsE2E, ARollTakesOneLabelAPageTurnedAlongItsLongSide) {
  // stock.toml does not define this roll, so the name has to come from the program's built-in
  // stocks even though a stock file is given. Its pages are 4 x 6 in, or 288 x 432 points.
  const Result r = preview({"1", "2", "--stock", "roll-4x6in"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pdf_page_sizes(dir.file("out.pdf")), (std::vector<std::string>{"288x432", "288x432"}));
  const auto pages = pdf_words(dir.file("out.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& [page, name] : {std::pair{0, "ALPHA"}, std::pair{1, "BRAVO"}}) {
    const Word* w = find_pdf_word(pages[static_cast<std::size_t>(page)], name);
    ASSERT_NE(w, nullptr) << name;
    // Turned: the word runs up the page, taller than it is wide.
    EXPECT_GT(w->y1 - w->y0, 2 * (w->x1 - w->x0)) << name;
  }
  // Read upwards, the TO block stands right of the FROM block.
  const Word* from = find_pdf_word(pages[0], "FROM:");
  const Word* to = find_pdf_word(pages[0], "TO:");
  // The assertion has to come before the comparison, which dereferences both pointers.
  ASSERT_TRUE(from != nullptr && to != nullptr);
  EXPECT_GT(to->centre_x(), from->centre_x());
}

// One edit that spoils the test stock, with the key the message must name and a fragment of its
// reason. The rest of the wording is left free.
struct BadStock {
  const char* what;
  std::string from, to;  // a line of the test stock replaced
  const char* key;
  const char* says;
};

TEST_F(SheetsE2E, ABadStockFileIsToldInOneLineWithStatusTwoAndNothingWritten) {
  // Two faults come from adding up the geometry. Six rows need 0.5 + 6 x 2 = 12.5 in on an 11 in
  // page, and a 3 in pitch puts 4 in labels 1 in over each other. Both are reported against the
  // pitch, not against the value that was edited in the first case.
  const BadStock cases[] = {
      {"missing key", "pitch_y = \"2in\"\n", "", "pitch_y", "missing"},
      {"unknown key", "down = 5\n", "down = 5\ncolor = 1\n", "color", "unknown key"},
      {"bad unit", "\"0.25in\"", "\"0.25cm\"", "left", "unknown unit"},
      {"zero size", "\"4x2in\"", "\"4x0in\"", "label", "larger than zero"},
      {"labels leave the page", "down = 5", "down = 6", "pitch_y", "beyond the page"},
      {"labels overlap", "pitch_x = \"4in\"", "pitch_x = \"3in\"", "pitch_x", "overlap"},
  };
  for (const BadStock& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the good text for each case, so one case's fault does not carry into the next.
    std::string text = kTestStock;
    // The text to replace must occur in kTestStock. Otherwise find gives npos and replace throws
    // std::out_of_range. An empty replacement removes the line.
    text.replace(text.find(c.from), c.from.size(), c.to);
    dir.write("stock.toml", text);
    const Result r = preview({"1", "--stock", "test-2x5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("out.pdf"));
    // The first newline must also be the last character. Empty text would match as well, since
    // both sides become npos, but the searches below fail on it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    EXPECT_NE(r.err.find("stock.toml"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[test-2x5]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(SheetsE2E, StockTooSmallToReadIsRefusedNamingTheScale) {
  // 2 x 1 in labels: 1 in less 1/8 in of padding is 63 pt for the label's
  // 192 pt (16 lines): 32%.
  std::string text = kTestStock;
  // The 7 counts the quotes. The pitches stay at 4 and 2 in, so the smaller labels still fit the
  // page without overlapping and their size is the one thing left to refuse.
  text.replace(text.find("\"4x2in\""), 7, "\"2x1in\"");
  dir.write("stock.toml", text);
  const Result r = preview({"1", "--stock", "test-2x5"});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(dir.exists("out.pdf"));
  // 63 / 192 is 0.328, so the message shows the scale cut to a whole percent, not rounded to 33.
  EXPECT_NE(r.err.find("32%"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("printer's scale"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("larger labels"), std::string::npos) << r.err;
}

TEST_F(SheetsE2E, AUserStockFileInTheConfigFolderReplacesABuiltIn) {
  std::string text = kTestStock;
  text.replace(text.find("[test-2x5]"), 10, "[letter-2x5]");
  // Four rows in place of five make the user's entry recognisable in the list, because the
  // built-in of this name holds ten labels.
  text.replace(text.find("down = 5"), 8, "down = 4");
  std::filesystem::create_directories(dir.file(".config/tagsmith"));
  dir.write(".config/tagsmith/stock.toml", text);
  // Calls the program without --stock-file, so the file in the config folder under HOME is the one
  // that must be found.
  const Result r = run_tagsmith(dir, {"stock"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Runs of spaces may have any length, so column widths can change. The \S* takes whatever path
  // leads to the config folder.
  const std::regex line(R"(letter-2x5 +8\.5x11in +4x2in +2 x 4 +\S*\.config/tagsmith/stock\.toml)");
  EXPECT_TRUE(std::regex_search(r.out, line)) << r.out;
  // The user's file replaces one entry and must leave the other built-ins listed.
  EXPECT_NE(r.out.find("roll-4x6in"), std::string::npos) << r.out;
}

TEST_F(SheetsE2E, TheAlignmentSheetNumbersEveryCellOnAPageOfTheStocksSize) {
  const Result r = run_tagsmith(
      dir, {"stock", "--stock-file", "stock.toml", "--test", "test-2x5", "-o", "test.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pdf_page_sizes(dir.file("test.pdf")), std::vector<std::string>{"612x792"});
  const auto pages = pdf_words(dir.file("test.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  for (int k = 1; k <= 10; ++k) {
    bool found = false;
    for (const Word& w : pages[0]) {
      // Half a label is 144 x 72 points, so the number of cell 1 must be centred on (162, 108),
      // give or take 2 points. A digit printed elsewhere on the sheet does not count.
      found = found || (w.text == std::to_string(k) && inside(w, test_cell(k)) &&
                        std::abs(w.centre_x() - (test_cell(k).x + 144)) < 2 &&
                        std::abs(w.centre_y() - (test_cell(k).y + 72)) < 2);
    }
    EXPECT_TRUE(found) << "cell " << k << "'s number";
  }
  EXPECT_NE(find_pdf_word(pages[0], "test-2x5:"), nullptr);
}

// A day's orders: row n's first line is ORDERnn.
std::string orders(int rows) {
  std::string csv = "line1,line2,line3,line4,line5\r\n";
  for (int n = 1; n <= rows; ++n) {
    char row[80];
    // Two digits keep the names equally long and tell ORDER02 from ORDER25 as whole words. The
    // trailing commas leave line4 and line5 empty but present, so the row has its five fields.
    std::snprintf(row, sizeof row, "ORDER%02d,%d Main St,Town,,\r\n", n, n);
    csv += row;
  }
  return csv;
}

TEST_F(SheetsE2E, ACsvOfTwentyFiveRowsFillsThreeSheetsAndLeavesAddDtaAlone) {
  dir.write("orders.csv", orders(25));
  const Result r = preview({"--csv", "orders.csv", "--stock", "test-2x5"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto pages = pdf_words(dir.file("out.pdf"));
  // 25 rows on ten cells make sheets of 10, 10 and 5, so the last row stands in cell 5 of the
  // third.
  ASSERT_EQ(pages.size(), 3u);
  const Word* last = find_pdf_word(pages[2], "ORDER25");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(inside(*last, test_cell(5)));
  EXPECT_EQ(find_pdf_word(pages[1], "ORDER25"), nullptr);
  // Printing from a CSV must leave the address book byte for byte as it was.
  EXPECT_EQ(dir.read("add.dta"), kAddresses);
}

TEST_F(SheetsE2E, ABadRowIsNamedWithItsColumnAndNothingIsWritten) {
  std::string csv = orders(5);
  const std::string row4 = "ORDER04,4 Main St,Town,,\r\n";
  csv.replace(csv.find(row4), row4.size(),
              "ORDER04,4 Main Street of a very long name indeed,Town,,\r\n");
  dir.write("orders.csv", csv);
  const Result r = preview({"--csv", "orders.csv", "--stock", "test-2x5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(dir.exists("out.pdf"));
  // The message counts the header as row 1, so the fourth order is row 5. Its overlong street is
  // the second column.
  EXPECT_NE(r.err.find("row 5, column 2"), std::string::npos) << r.err;
  const Result printed =
      run_tagsmith(dir, {"print", "--csv", "orders.csv"}, dir.file("printer.prn"));
  EXPECT_EQ(printed.status, 1);
  // Rows 1 to 3 of the orders are good, so an empty printer file shows that the whole CSV is
  // checked before the first label goes out.
  EXPECT_EQ(dir.read("printer.prn"), "");
}

TEST_F(SheetsE2E, WithoutStockEachRowIsTheLabelTheInteractiveProgramPrints) {
  // The example address, and one like it with other letters: same widths.
  std::string other = testing_support::example_label(testing_support::kDoubleFrame);
  // Each pair has the same length, 10, 10 and 8 characters, so the replacements shift nothing in
  // the expected label and its frame stays aligned.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"JOHN SMITH", "JANE DOUGH"},
                                 {"45 OAK AVE", "46 ELM AVE"},
                                 {"RIVERTON", "LAKESIDE"}}) {
    other.replace(other.find(from), from.size(), to);
  }
  dir.write("orders.csv",
            "line1,line2,line3,line4,line5\r\n"
            "JANE DOUGH,46 ELM AVE,LAKESIDE,,\r\n"
            "JOHN SMITH,45 OAK AVE,RIVERTON,,\r\n");
  const Result r = run_tagsmith(dir, {"print", "--csv", "orders.csv"}, dir.file("printer.prn"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The comparison covers the full output: the labels follow the order of the rows, with nothing
  // before, between or after them.
  EXPECT_EQ(dir.read("printer.prn"),
            other + testing_support::example_label(testing_support::kDoubleFrame));
  EXPECT_EQ(dir.read("add.dta"), kAddresses);
}

TEST_F(SheetsE2E, ASheetIsNeverSentToDescriptorFour) {
  // Descriptor 4 is open on a file here, so the refusal comes from asking for sheet stock and not
  // from a missing printer.
  const Result r =
      run_tagsmith(dir, {"print", "1", "--stock", "test-2x5", "--stock-file", "stock.toml"},
                   dir.file("printer.prn"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("descriptor 4"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was printed"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("printer.prn"), "");
}

// libcups waits afresh for every byte it receives; the whole job has one
// deadline, the printer timeout.
TEST_F(SheetsE2E, APrintServiceThatTricklesItsAnswerIsGivenUpAtTheDeadline) {
  // Must exist before the program starts, because its path is handed over as CUPS_SERVER, and it
  // stays alive until the test ends.
  const TricklingService service(dir.file("cups.sock"));
  const auto start = std::chrono::steady_clock::now();
  const Result r =
      run_tagsmith(dir, {"print", "1", "--stock", "test-2x5", "--stock-file", "stock.toml"}, {},
                   {{"CUPS_SERVER", service.path()}, {"TAGSMITH_PRINTER_TIMEOUT", "2"}});
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tagsmith: the labels were not printed: the print service did not take the labels "
            "within 2 s\n");
  EXPECT_EQ(r.out, "");
  // The lower bound shows that the program really waited, and did not fail at once on a connection
  // it could not make. It allows 0.2 s below the timeout.
  EXPECT_GE(waited, 1.8);
  // The time includes the program's start and its fonts; the service
  // trickles for 10 s, so ending well before that is the deadline's doing.
  EXPECT_LE(waited, 7.0);
}

}  // namespace
