// The address list in process: pages, answers, the invalid-selection screen
// and the label it hands to the printer.
#include "screens/browser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/conio.hpp"
#include "label/glyphs.hpp"
#include "print/printer.hpp"
#include "store/address_record.hpp"
#include "support/memory_keys.hpp"
#include "support/memory_printer.hpp"
#include "support/recording_console.hpp"
#include "support/screen_text.hpp"

using testing_support::MemoryPrinter;

namespace tagsmith {
namespace {

using testing_support::RecordingConsole;
using testing_support::text_at;
using testing_support::trimmed_row;

// Given whole because tests compare the full row: it starts at column 10 of row 23, after 9
// blanks.
const std::string kPrompt =
    "Type P for previous page, M for More, Q to quit, or Number of Address.";

// Fills a field as a typed line leaves it: text, newline, NUL. That takes two bytes more than the
// text, and nothing checks the room, so callers must keep the text short.
void store(char* field_text, const std::string& typed) {
  std::memcpy(field_text, typed.data(), typed.size());
  field_text[typed.size()] = '\n';
  field_text[typed.size() + 1] = '\0';
}

// Entry k (slot k - 1) reads "Name k." and "Street k.": no text is part of another.
std::string name_of(int entry) { return "Name " + std::to_string(entry) + "."; }
std::string street_of(int entry) { return "Street " + std::to_string(entry) + "."; }

// What a run left behind, copied out of the console and the printer before browse returns and they
// are gone.
struct Outcome {
  bool input_ended = false;
  // The screen each time the browser waited for a key, in order.
  std::vector<conio::Screen> waits;
  std::vector<conio::Screen> answers;  // the screen as each answer line began
  conio::Screen last;                  // the screen when the browser left
  std::string printed;
  unsigned labels = 0;
  std::size_t keys_left = 0;
};

// One run: total is the index of the last entry, not the count, so 39 means 40 entries and 0 means
// one. The keys are all typed in advance. A failure, if given, is the reason the printer refuses
// with.
struct Browse {
  int total;
  std::string keys;
  std::optional<std::string> failure = std::nullopt;
};

// Runs the browser once from start to finish. Without a table of its own, a test gets one with all
// slots named.
Outcome browse(const Browse& run, std::array<AddressRecord, kTableSlots>* table = nullptr) {
  std::array<AddressRecord, kTableSlots> local;
  std::array<AddressRecord, kTableSlots>& addresses = table != nullptr ? *table : local;
  if (table == nullptr) {
    // All slots are filled even when total is small, so an entry listed beyond total would show
    // its name instead of passing as a blank row.
    for (std::size_t i = 0; i < local.size(); ++i) {
      clear_record(local[i]);
      store(local[i].line1, name_of(static_cast<int>(i) + 1));
      store(local[i].line2, street_of(static_cast<int>(i) + 1));
    }
  }
  AddressRecord header;
  clear_record(header);
  store(header.line1, "FROM CO");

  RecordingConsole console;
  MemoryPrinter printer;
  printer.failure = run.failure;
  // The keys are queued before the browser starts. When they run out it gets InputEnded, which is
  // how runs that never quit or print come to an end.
  console.keys.type(run.keys);
  Outcome out;
  try {
    browse_and_print({printer, double_line_glyphs}, addresses.data(), run.total, &header);
  } catch (const conio::InputEnded&) {
    // Kept as a fact for the test and not as a failure: for paging runs this is the expected end.
    out.input_ended = true;
  }
  out.waits = console.keys.waits;
  // An answer begins with the cursor where the answer is read.
  for (const conio::Screen& s : out.waits) {
    // Other waits, such as the key after an invalid selection, have the cursor elsewhere and stay
    // out of answers.
    if (s.column() == 20 && s.row() == 24) out.answers.push_back(s);
  }
  out.last = console.screen();
  out.printed = printer.bytes;
  out.labels = printer.labels;
  out.keys_left = console.keys.pending();
  return out;
}

// The gap of 8 blanks follows the number, so the name starts at column 26 for entries 1 to 9 and
// at 27 from entry 10 on.
std::string entry_row(int entry) {
  return std::string(16, ' ') + std::to_string(entry) + std::string(8, ' ') + name_of(entry);
}

// A page listing entries first to last on rows 1, 2, ...; first 0 is the end page.
struct PageShown {
  int first;
  int last;
};
constexpr PageShown kEndPage = {0, 0};

// Checks the whole screen, blank rows included, so leftovers of a longer page before it are
// caught.
void expect_page(const conio::Screen& s, PageShown page) {
  // For entries 22 to 40 this is 19, so rows 1 to 19 list entries and rows 20 to 22 must be blank.
  // The end page lists none.
  const int listed = page.first == 0 ? 0 : page.last - page.first + 1;
  for (int row = 1; row <= 22; ++row) {
    const std::string expected = row <= listed ? entry_row(page.first + row - 1) : "";
    EXPECT_EQ(trimmed_row(s, row), expected) << "row " << row;
  }
  EXPECT_EQ(trimmed_row(s, 23), std::string(9, ' ') + kPrompt);
  EXPECT_EQ(trimmed_row(s, 24), "");
  EXPECT_EQ(trimmed_row(s, 25), "");
  EXPECT_EQ(s.column(), 20);
  EXPECT_EQ(s.row(), 24);
}

// Compares the pages in the order they were answered.
void expect_pages(const Outcome& out, const std::vector<PageShown>& pages) {
  // The sizes must agree before the loop indexes answers. A failed ASSERT leaves only this helper;
  // the calling test goes on.
  ASSERT_EQ(out.answers.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page shown for answer " + std::to_string(i + 1));
    expect_page(out.answers[i], pages[i]);
  }
}

// The list must be gone: apart from the two texts every row is blank.
void expect_invalid_screen(const conio::Screen& s) {
  EXPECT_EQ(trimmed_row(s, 15), std::string(14, ' ') + "Invalid Selection.  Please Try Again");
  EXPECT_EQ(trimmed_row(s, 16), "");
  EXPECT_EQ(trimmed_row(s, 17), "Press any key to continue.");
  for (int row = 1; row <= 25; ++row) {
    if (row != 15 && row != 17) {
      EXPECT_EQ(trimmed_row(s, row), "") << "row " << row;
    }
  }
  // \"Press any key to continue.\" has 26 characters from column 1, so the cursor waits at 27.
  EXPECT_EQ(s.column(), 27);  // the key is echoed right after the text
  EXPECT_EQ(s.row(), 17);
}

// The search moves on by one character, so overlapping matches would count too.
std::size_t count_of(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Paging.

struct PagingCase {
  const char* name;
  Browse run;
  std::vector<PageShown> pages;
};

// gtest would otherwise print the struct as raw bytes. It finds this function through the type's
// namespace, so the two must stay together.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class BrowserPaging : public ::testing::TestWithParam<PagingCase> {};

// Paging keys never leave the browser, so each run ends when the keys do. That gives one page more
// than there are answers: \"M\\rP\\r\" shows three.
TEST_P(BrowserPaging, ShowsThePagesInTurn) {
  const PagingCase& c = GetParam();
  const Outcome out = browse(c.run);
  EXPECT_TRUE(out.input_ended);
  EXPECT_EQ(out.labels, 0u);
  EXPECT_EQ(out.printed, "");
  expect_pages(out, c.pages);
}

// A page holds at most 21 entries, so 40 entries make one page of 21 and one of 19.
constexpr PageShown k1to6 = {1, 6};
constexpr PageShown k1to21 = {1, 21};
constexpr PageShown k22to40 = {22, 40};

// M after the last entries leads to an end page without entries, even when 21 entries fill page 1
// exactly; M there stays, and P on page 1 stays too. After an invalid answer the k is the key that
// dismisses its screen. The M or P that follows shows that the position really went back to page 1
// and not just the display. In the long answer, characters left unread would turn up as the next
// answer and add an invalid screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserPaging,
    ::testing::Values(
        PagingCase{"SixEntries", {5, "M\rM\rP\rP\r"}, {k1to6, kEndPage, kEndPage, k1to6, k1to6}},
        PagingCase{"TwentyOneEntries", {20, "M\rP\r"}, {k1to21, kEndPage, k1to21}},
        PagingCase{"TwentyTwoEntries", {21, "M\rM\r"}, {k1to21, {22, 22}, kEndPage}},
        PagingCase{"FortyEntries",
                   {39, "M\rM\rP\rP\rP\r"},
                   {k1to21, k22to40, kEndPage, k22to40, k1to21, k1to21}},
        PagingCase{"FortyEntriesEndPageStays",
                   {39, "M\rM\rM\rP\r"},
                   {k1to21, k22to40, kEndPage, kEndPage, k22to40}},
        PagingCase{"OneEntry", {0, "M\rP\r"}, {{1, 1}, kEndPage, {1, 1}}},
        PagingCase{"LowerCase", {39, "m\rm\rp\r"}, {k1to21, k22to40, kEndPage, k22to40}},
        PagingCase{"OnlyTheFirstCharacterCounts",
                   {39, "more\rM5\rprint\r"},
                   {k1to21, k22to40, kEndPage, k22to40}},
        PagingCase{
            "AfterInvalidBackOnPage1", {39, "M\rx\rkM\r"}, {k1to21, k22to40, k1to21, k22to40}},
        PagingCase{"AfterInvalidNumberBackOnPage1",
                   {39, "M\r99\rkM\r"},
                   {k1to21, k22to40, k1to21, k22to40}},
        PagingCase{
            "AfterInvalidPStaysOnPage1", {39, "M\rx\rkP\r"}, {k1to21, k22to40, k1to21, k1to21}},
        PagingCase{"AfterInvalidMToEndPage", {5, "M\rx\rkM\r"}, {k1to6, kEndPage, k1to6, kEndPage}},
        PagingCase{"LongAnswerIsConsumedWhole",
                   {5, "M" + std::string(99, 'x') + "\rP\r"},
                   {k1to6, kEndPage, k1to6}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads fixed columns instead of whole rows, on the two entries where the number grows from one
// digit to two.
TEST(BrowserTest, EntryTextStartsAtColumn26Then27) {
  const Outcome out = browse({39, ""});
  ASSERT_EQ(out.answers.size(), 1u);
  const conio::Screen& s = out.answers[0];
  EXPECT_EQ(text_at(s, 17, 9, 1), "9");
  EXPECT_EQ(text_at(s, 26, 9, 7), "Name 9.");
  EXPECT_EQ(text_at(s, 17, 10, 2), "10");
  EXPECT_EQ(text_at(s, 27, 10, 8), "Name 10.");
  // The 9 columns before the prompt are blank, and the prompt begins at column 10.
  EXPECT_EQ(text_at(s, 1, 23, 9), std::string(9, ' '));
  EXPECT_EQ(text_at(s, 10, 23, 70), kPrompt);
}

// The newline stored in the field is what moves the list down a row. Without it the next entry
// starts again on the same row.
TEST(BrowserTest, FirstLineWithoutNewlineIsOverwrittenByTheNext) {
  std::array<AddressRecord, kTableSlots> table;
  for (AddressRecord& f : table) clear_record(f);
  // strcpy writes the text and its NUL but no newline, unlike store.
  std::strcpy(table[0].line1, "NO NEWLINE ON THIS ONE");
  store(table[1].line1, name_of(2));
  store(table[2].line1, name_of(3));
  // Total 2 lists the three entries filled above.
  const Outcome out = browse({2, ""}, &table);
  ASSERT_EQ(out.answers.size(), 1u);
  const std::string first =
      std::string(16, ' ') + "1" + std::string(8, ' ') + "NO NEWLINE ON THIS ONE";
  // Entry 2's row is 32 characters long and covers the first 32 of the row before it; the rest
  // stays, so the row ends \"Name 2.INE ON THIS ONE\". The later entries sit one row higher than
  // usual.
  EXPECT_EQ(trimmed_row(out.answers[0], 1), entry_row(2) + first.substr(entry_row(2).size()));
  EXPECT_EQ(trimmed_row(out.answers[0], 2), entry_row(3));
  EXPECT_EQ(trimmed_row(out.answers[0], 3), "");
}

// ---------------------------------------------------------------------------
// Answers that print a label.

struct SelectCase {
  // The slot is the index in the table, one less than the number answered: answer 30 prints slot
  // 29.
  const char* name;
  Browse run;
  int slot;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class BrowserSelecting : public ::testing::TestWithParam<SelectCase> {};

// A label ends the browser: it returns by itself with no key left over, and does not go back to
// the list.
TEST_P(BrowserSelecting, PrintsOneLabelOfThatSlot) {
  const SelectCase& c = GetParam();
  const Outcome out = browse(c.run);
  EXPECT_FALSE(out.input_ended);
  EXPECT_EQ(out.keys_left, 0u);
  EXPECT_EQ(out.labels, 1u);
  // ESC G stands once at the start of a label and the form feed once at its end, so one of each
  // means one whole label.
  EXPECT_EQ(count_of(out.printed,
                     "\x1b"
                     "G"),
            1u);
  EXPECT_EQ(count_of(out.printed, "\x0c"), 1u);
  // The name is checked together with the ESC W right after it, which ties it to the label's first
  // line.
  EXPECT_EQ(count_of(out.printed, name_of(c.slot + 1) + "\x1b"
                                                        "W"),
            1u);
  EXPECT_EQ(count_of(out.printed, street_of(c.slot + 1) + " "), 1u);
  // The table holds 40 names; finding \"Name \" once shows that no other record got into the
  // label.
  EXPECT_EQ(count_of(out.printed, "Name "), 1u);  // no other record
  EXPECT_EQ(count_of(out.printed, "FROM CO"), 1u);
}

// A number counts for the whole list, not just for the page on screen: 5 works from page 2 and 40
// from the end page. Only the leading digits are read, so 12abc is 12 and prints slot 11. With
// backspace, 9 is taken back and 3 is the answer. An invalid answer before it does no harm.
INSTANTIATE_TEST_SUITE_P(Cases, BrowserSelecting,
                         ::testing::Values(SelectCase{"ThirtyFromPage1Of40", {39, "30\r"}, 29},
                                           SelectCase{"First", {39, "1\r"}, 0},
                                           SelectCase{"Last", {39, "40\r"}, 39},
                                           SelectCase{"FromPage2ANumberOnPage1", {39, "M\r5\r"}, 4},
                                           SelectCase{"FromTheEndPage", {39, "M\rM\r40\r"}, 39},
                                           SelectCase{"LeadingDigitsOnly", {39, "12abc\r"}, 11},
                                           SelectCase{"DigitThenLetter", {39, "7x\r"}, 6},
                                           SelectCase{"AfterAnInvalidAnswer", {39, "0\rk22\r"}, 21},
                                           SelectCase{"LastOfSix", {5, "6\r"}, 5},
                                           SelectCase{"TotalZeroAnswer1", {0, "1\r"}, 0},
                                           SelectCase{"BackspaceEditsTheAnswer", {39, "9\b3\r"}, 2},
                                           SelectCase{"LongAnswerLeadingDigits",
                                                      {39, "12" + std::string(98, 'a') + "\r"},
                                                      11}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Answers that lead to the invalid-selection screen.

struct InvalidCase {
  // The answer is given without its Enter; the test adds that and the key for the screen.
  const char* name;
  int total;
  std::string answer;
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class BrowserInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(BrowserInvalid, ShowsTheScreenThenPage1) {
  const InvalidCase& c = GetParam();
  // The Enter ends the answer and k dismisses the screen; then the keys run out while page 1 waits
  // for its next answer.
  const Outcome out = browse({c.total, c.answer + "\rk"});
  EXPECT_TRUE(out.input_ended);
  EXPECT_EQ(out.labels, 0u);
  EXPECT_EQ(out.printed, "");
  // Total 39 gives entries 1 to 21, total 5 gives 1 to 6, and total 0 just entry 1.
  const PageShown page1 = {1, std::min(c.total + 1, 21)};
  expect_pages(out, {page1, page1});
  // The key wait of the invalid-selection screen comes right before page 1.
  const auto invalid = std::find_if(out.waits.begin(), out.waits.end(),
                                    [](const conio::Screen& s) { return s.row() == 17; });
  ASSERT_NE(invalid, out.waits.end());
  expect_invalid_screen(*invalid);
  // Two waits remain from there on: the screen's own and page 1's.
  EXPECT_EQ(out.waits.end() - invalid, 2);
}

// The first character must be a digit from 1 to 9, so 05, +5 and a blank or control key before the
// number are refused. 65537, 4294967297 and 18446744073709551617 are one more than 2 to the power
// of 16, 32 and 64: in a number of that width each would wrap to 1 and print the first entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserInvalid,
    ::testing::Values(InvalidCase{"Zero", 39, "0"}, InvalidCase{"LeadingZero", 39, "05"},
                      InvalidCase{"LeadingSpace", 39, " 5"}, InvalidCase{"Minus", 39, "-3"},
                      InvalidCase{"Plus", 39, "+5"}, InvalidCase{"EnterAlone", 39, ""},
                      InvalidCase{"FortyOne", 39, "41"}, InvalidCase{"NinetyNine", 39, "99"},
                      InvalidCase{"ThirtyDigits", 39, "123456789012345678901234567890"},
                      InvalidCase{"WrapsTo1In16Bits", 39, "65537"},
                      InvalidCase{"WrapsTo1In32Bits", 39, "4294967297"},
                      InvalidCase{"WrapsTo1In64Bits", 39, "18446744073709551617"},
                      InvalidCase{"Letter", 39, "x"}, InvalidCase{"TabThenNumber", 39, "\t5"},
                      InvalidCase{"CtrlAThenNumber", 39,
                                  "\x01"
                                  "5"},
                      InvalidCase{"EscThenNumber", 39,
                                  "\x1b"
                                  "5"},
                      InvalidCase{"SevenOfSix", 5, "7"}, InvalidCase{"TotalZeroAnswer2", 0, "2"},
                      InvalidCase{"HundredDigits", 39, "3" + std::string(99, '9')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserTest, InvalidSelectionEchoesItsKey) {
  // A bell echoed is a beep; read without echo it would be silent.
  const Outcome out = browse({5, "0\r\a"});
  ASSERT_EQ(out.answers.size(), 2u);
  EXPECT_EQ(out.answers[0].beeps(), 0u);
  // The count goes from 0 to 1 between the two pages, so the beep came from the key pressed in
  // between.
  EXPECT_EQ(out.answers[1].beeps(), 1u);
}

// ---------------------------------------------------------------------------
// Leaving without a label.

TEST(BrowserTest, QuitEndsWithoutPrinting) {
  // As with the paging letters, the first character decides, in either case, and the rest of the
  // word is read with it.
  for (const char* answer : {"Q\r", "q\r", "quit\r"}) {
    SCOPED_TRACE(answer);
    // The 5 and its Enter are bait: a browser that read on after Q would print a label.
    const Outcome out = browse({39, std::string(answer) + "5\r"});
    EXPECT_FALSE(out.input_ended);
    EXPECT_EQ(out.labels, 0u);
    EXPECT_EQ(out.printed, "");
    // Both bait keys must still be waiting.
    EXPECT_EQ(out.keys_left, 2u);  // nothing read past the answer's Enter
    expect_pages(out, {k1to21});
  }
}

// An answer counts only once Enter is pressed. A 5 or 3 typed before the input ends must not print
// anything.
TEST(BrowserTest, EndOfInputAtTheAnswerPrintsNothing) {
  for (const char* keys : {"", "5", "M\r3"}) {
    SCOPED_TRACE(keys);
    const Outcome out = browse({39, keys});
    EXPECT_TRUE(out.input_ended);
    EXPECT_EQ(out.labels, 0u);
    EXPECT_EQ(out.printed, "");
  }
}

// Without an Enter the run stops in the middle of the answer, so the last screen shows the typed
// row as it stood.
TEST(BrowserTest, HundredCharactersStayOnTheAnswerRow) {
  const Outcome out = browse({5, std::string(100, 'x')});
  EXPECT_TRUE(out.input_ended);
  const conio::Screen& s = out.last;
  EXPECT_EQ(text_at(s, 1, 24, 19), std::string(19, ' '));
  // The row shows 60 of the 100 characters, in columns 20 to 79.
  EXPECT_EQ(text_at(s, 20, 24, 60), std::string(60, 'x'));
  // Column 80 stays blank: a character there could wrap the cursor to the next row and begin to
  // scroll the list away.
  EXPECT_EQ(s.cell(80, 24).ch, ' ');
  EXPECT_EQ(trimmed_row(s, 25), "");
  // No scroll: the list and the prompt are where they were.
  for (int row = 1; row <= 6; ++row)
    EXPECT_EQ(trimmed_row(s, row), entry_row(row)) << "row " << row;
  EXPECT_EQ(trimmed_row(s, 23), std::string(9, ' ') + kPrompt);
  EXPECT_EQ(s.row(), 24);
}

// A refused label does not lead back to the list: the browser shows the reason, waits for a key
// and returns.
TEST(BrowserTest, FailedDeliveryShowsTheReasonThenEnds) {
  const std::string reason = "printer out of paper";
  // The k answers the message; with it all keys are used and the input does not run out.
  const Outcome out = browse({5, "3\rk", reason});
  EXPECT_FALSE(out.input_ended);
  EXPECT_EQ(out.keys_left, 0u);
  // The printer counts the label it refused as well, so 1 means that it was tried once and not
  // sent again.
  EXPECT_EQ(out.labels, 1u);
  EXPECT_EQ(count_of(out.printed, name_of(3)), 1u);
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(trimmed_row(out.last, row));
  // Looks through all rows, since where the message stands does not matter here.
  auto shows = [&rows](const std::string& text) {
    return std::any_of(rows.begin(), rows.end(),
                       [&text](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(shows(reason));
  EXPECT_TRUE(shows("Press any key to continue."));
  EXPECT_FALSE(shows("Name ")) << "the list is gone";
  EXPECT_FALSE(shows(kPrompt));

  // The message waits for its key.
  EXPECT_TRUE(browse({5, "3\r", reason}).input_ended);
}

}  // namespace
}  // namespace tagsmith
