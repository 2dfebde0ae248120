// The header and label entry screens, run in process on the memory console.
#include "screens/entry_screens.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "store/address_record.hpp"
#include "store/datafiles.hpp"
#include "support/memory_keys.hpp"
#include "support/records.hpp"
#include "support/screen_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using tagsmith::AddressRecord;
using testing_support::lines_of;
using testing_support::make_form;
using testing_support::read_file;
using testing_support::Record;
using testing_support::ScopedTempDir;
using testing_support::text_at;
using testing_support::trimmed_row;
using testing_support::write_file;

// Drives change_header and add_addresses with scripted keys on an in-memory console, then checks
// what they leave behind: the screen and cursor, the records in memory, and the bytes of
// header.dta or add.dta. The fixture EntryScreen holds a temporary folder, a console and an
// address book; tests that loop over cases put a fresh console, and mostly a fresh folder, in
// front of these. Keys have to be queued before the screen is called, because a script that runs
// out raises InputEnded. Expected files are built from the same numbered records that fill the
// table, so a record that is lost, moved or altered shows up as a byte difference.
const Record kEmpty = {"\n", "\n", "\n", "\n", "\n"};
// Compared letter for letter with row 22, so the spelling here has to be the one the screens
// print.
const std::string kNote = "Note Line Length Cannot Exceed 40 Charaters";

// Record r of the test tables: "rec r line k".
Record numbered(int r) {
  Record lines;
  char text[32];
  for (int k = 1; k <= 5; ++k) {
    std::snprintf(text, sizeof text, "rec %d line %d\n", r, k);
    lines[static_cast<std::size_t>(k - 1)] = text;
  }
  return lines;
}

// How a record's lines stand in add.dta: each newline as CR LF.
std::string file_bytes(const Record& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    for (char c : line) {
      // The CR goes in just ahead of the newline that the next statement copies, so "a\n" becomes
      // the bytes 61 0D 0A and an empty line becomes CR LF alone.
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
  }
  return bytes;
}

// Text placed at a column: the blanks before it and the text.
std::string at(int column, const std::string& text) {
  // Screen columns count from 1, so at(10, text) puts nine blanks in front. A column below 1 would
  // wrap to a huge length in the unsigned cast.
  return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
}

// Every row of the screen: the given rows hold their text, all others are
// blank.
void expect_rows(const conio::Screen& screen, const std::map<int, std::string>& rows) {
  for (int row = 1; row <= conio::kRows; ++row) {
    const auto it = rows.find(row);
    // A row missing from the map is expected to be empty, so stray output anywhere on the screen
    // fails. Blanks after the text do not count here; tests that care about them read the cells
    // with text_at.
    EXPECT_EQ(trimmed_row(screen, row), it == rows.end() ? "" : it->second) << "row " << row;
  }
}

// The tests use bare file names, so the folder matters to everything else: dir_ is declared first,
// which makes it the first member built and the last destroyed, after the console and the book.
class EntryScreen : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
  testing_support::ScopedConsole console_;
  // An empty table, as after loading no address file, in dir_.
  tagsmith::AddressBook book_;
  // Points into book_, so it has to stay declared below it. Tests go on using this pointer after
  // reopen_book, which relies on the assignment leaving the records at the same address.
  AddressRecord* employee_ = book_.records();

  // The label screen on the book, from record `total` on.
  int add_addresses(int total) {
    // add_addresses takes only the book, so the last used index has to be set there first. The
    // result is the last index after entry: 5 becomes 6 when one record is added.
    book_.set_last(total);
    return tagsmith::add_addresses(book_);
  }
  // A fresh book of the working directory now (a test's own folder).
  void reopen_book() { book_ = tagsmith::AddressBook(); }

  // These two reach the fixture's own console. A test that makes a local ScopedConsole has to use
  // that one instead, since the screens then draw on it and read its keys.
  conio::Screen& screen() { return console_.screen(); }
  testing_support::MemoryKeys& keys() { return console_.keys(); }

  // Slots 0 to total hold numbered records; the rest hold a marker.
  void fill_table(int total) {
    // Every slot is written, which also clears records left by an earlier case. fill_table(2)
    // numbers slots 0, 1 and 2 and marks the rest "unused", so a write past the expected slot can
    // be noticed.
    for (int r = 0; r < tagsmith::kTableSlots; ++r) {
      employee_[r] =
          r <= total ? make_form(numbered(r)) : make_form({"unused\n", "\n", "\n", "\n", "\n"});
    }
  }
  std::string table_bytes(int last) {
    std::string bytes;
    // The argument is the last index, not a count: table_bytes(5) holds six records. The bytes
    // come from numbered() and not from the table, so a record changed in memory cannot alter the
    // expectation with it.
    for (int r = 0; r <= last; ++r) bytes += file_bytes(numbered(r));
    return bytes;
  }

  // Every row of the screen: the given rows hold their text, all others are
  // blank; every cell in the colours set before the screen ran.
  void expect_screen(const std::map<int, std::string>& rows) {
    expect_rows(screen(), rows);
    for (int row = 1; row <= conio::kRows; ++row) {
      for (int column = 1; column <= conio::kColumns; ++column) {
        // The attribute packs the background into the high four bits and the text colour into the
        // low four: 1 * 16 + 15 is 0x1F. Blank cells are checked too, so set_colours has to run
        // before the screen does.
        if (screen().cell(column, row).attr != 0x1F) {
          ADD_FAILURE() << "attribute at " << column << "," << row;
          // Stops at the first wrong cell; otherwise one wrong colour could report a failure for
          // each cell of the screen.
          return;
        }
      }
    }
  }
  void expect_cursor(int column, int row) {
    EXPECT_EQ(screen().column(), column);
    EXPECT_EQ(screen().row(), row);
  }
  void set_colours() {
    conio::textcolor(15);
    conio::textbackground(1);
  }
};

// --- Header screen ------------------------------------------------------------

TEST_F(EntryScreen, HeaderScreenCellByCell) {
  set_colours();
  keys().type("From\rAcme Ltd\r\r1 Dock Rd\rHull HU1 2AB\r");
  // The header starts with other text, so an old line that survives the entry would be seen in the
  // comparison below.
  AddressRecord header = make_form(numbered(9));
  tagsmith::change_header(book_, &header);
  expect_screen({
      {5, at(10, "Enter Line 1   From")},
      {6, at(10, "Enter Line 2   Acme Ltd")},
      {7, at(10, "Enter Line 3")},
      {8, at(10, "Enter Line 4   1 Dock Rd")},
      {9, at(10, "Enter Line 5   Hull HU1 2AB")},
      {22, at(10, kNote)},
  });
  // The header prompt is 15 columns wide with its blanks, so typing starts at column 10 + 15 = 25.
  // Sixteen cells cover the prompt and the first typing cell, which stays blank for the empty
  // third line.
  EXPECT_EQ(text_at(screen(), 10, 7, 16), "Enter Line 3    ");
  // "Hull HU1 2AB" has 12 characters, so the cursor rests at 25 + 12 = 37 on the fifth prompt's
  // row.
  expect_cursor(37, 9);
  EXPECT_EQ(lines_of(header),
            (Record{"From\n", "Acme Ltd\n", "\n", "1 Dock Rd\n", "Hull HU1 2AB\n"}));
  // header.dta is expected with LF alone, unlike add.dta, so file_bytes is not used for it.
  EXPECT_EQ(read_file("header.dta"), "From\nAcme Ltd\n\n1 Dock Rd\nHull HU1 2AB\n");
  // Nothing may be left over, and a read beyond the fifth Enter would have raised InputEnded.
  EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(EntryScreen, HeaderPromptsAppearOnlyWhenDue) {
  // Each run stops where the script does: the screen shows what was due.
  const struct {
    const char* keys;
    std::map<int, std::string> rows;
    // Where the cursor stands when the keys run out: typing column 25 plus the characters typed on
    // that line, so "Ab" gives 27.
    int column, row;
  } cases[] = {
      {"", {{5, at(10, "Enter Line 1")}, {22, at(10, kNote)}}, 25, 5},
      {"Ab", {{5, at(10, "Enter Line 1   Ab")}, {22, at(10, kNote)}}, 27, 5},
      {"Ab\r",
       {{5, at(10, "Enter Line 1   Ab")}, {6, at(10, "Enter Line 2")}, {22, at(10, kNote)}},
       25,
       6},
      {"a\rb\rc\rd\r",
       {{5, at(10, "Enter Line 1   a")},
        {6, at(10, "Enter Line 2   b")},
        {7, at(10, "Enter Line 3   c")},
        {8, at(10, "Enter Line 4   d")},
        {9, at(10, "Enter Line 5")},
        {22, at(10, kNote)}},
       25,
       9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("keys: ") + c.keys);
    testing_support::ScopedConsole console;
    conio::textcolor(15);
    conio::textbackground(1);
    console.keys().type(c.keys);
    AddressRecord header = make_form(numbered(9));
    // Running out of keys is the way to stop in mid-entry: the exception leaves the screen as it
    // was at that wait, ready to be inspected.
    EXPECT_THROW(tagsmith::change_header(book_, &header), conio::InputEnded);
    expect_rows(console.screen(), c.rows);
    EXPECT_EQ(console.screen().column(), c.column);
    EXPECT_EQ(console.screen().row(), c.row);
  }
}

TEST_F(EntryScreen, HeaderEnterAtEveryPromptStoresEmptyLines) {
  keys().type("\r\r\r\r\r");
  AddressRecord header = make_form(numbered(9));
  tagsmith::change_header(book_, &header);
  // Enter alone stores an empty line and does not keep the old one, since the header held "rec 9"
  // lines before.
  EXPECT_EQ(lines_of(header), kEmpty);
  EXPECT_EQ(read_file("header.dta"), "\n\n\n\n\n");
}

TEST_F(EntryScreen, HeaderUnchangedWhenInputEndsBeforeTheFifthLine) {
  const std::string old_file = "old 1\nold 2\nold 3\nold 4\nold 5\n";
  // Input stops before the first key, after one line, after four lines, and within the fifth line
  // with "e" typed but not entered.
  const char* scripts[] = {"", "a\r", "a\rb\rc\rd\r", "a\rb\rc\rd\re"};
  for (const bool file_existed : {true, false}) {
    for (const char* script : scripts) {
      SCOPED_TRACE(std::string(file_existed ? "file, " : "no file, ") + "keys: " + script);
      // A new folder for each case; otherwise a header.dta written for one case would still be
      // there when the next expects none.
      ScopedTempDir dir;
      if (file_existed) write_file("header.dta", old_file);
      testing_support::ScopedConsole console;
      // Sets the reason the console gives when the script is used up; the InputEnded caught below
      // has to carry it unchanged.
      console.keys().ending = conio::EndReason::hangup;
      console.keys().type(script);
      AddressRecord header = make_form(numbered(9));
      try {
        tagsmith::change_header(book_, &header);
        // Reached only if change_header returns normally, which would mean it took the header as
        // complete without five Enters.
        ADD_FAILURE() << "the screen ended without input";
      } catch (const conio::InputEnded& ended) {
        EXPECT_EQ(ended.reason(), conio::EndReason::hangup);
      }
      // Even with four lines entered the caller's record is untouched, so the typed lines must not
      // reach it before the fifth Enter.
      EXPECT_EQ(lines_of(header), numbered(9));
      // The file is neither created nor removed: it exists afterwards exactly when it did before.
      EXPECT_EQ(testing_support::file_exists("header.dta"), file_existed);
      if (file_existed) {
        EXPECT_EQ(read_file("header.dta"), old_file);
      }
    }
  }
}

// --- Line editing, on both screens ------------------------------------------

struct LineCase {
  const char* name;
  // Only the first line's keys; each test appends what its own screen needs to finish the other
  // lines.
  std::string keys;    // typed at the first prompt, Enter included
  std::string stored;  // line1 afterwards
  std::string shown;   // row 5 from the typing column on
};

// One set of cases for both screens, which keeps their line editing alike. The stored text ends in
// a newline, the shown text does not.
std::vector<LineCase> line_cases() {
  // The longest line: 39 typed characters, with the stored newline as the 40th. Further characters
  // are dropped until Backspace makes room.
  const std::string k39(39, 'x');
  // An arrow key arrives as two bytes, 0 and then its scan code. The length 2 is given because a
  // string made from the literal alone would end at the zero; the cases of 19 and 11 bytes below
  // give theirs for the same reason.
  auto left = std::string("\0\x4B", 2);
  return {
      {"plain text", "Hello\r", "Hello\n", "Hello"},
      {"39 characters, more keys ignored", k39 + "abcdef\r", k39 + "\n", k39},
      {"Backspace erases the last character", "abc\bd\r", "abd\n", "abd"},
      {"Left arrow erases the last character", "abc" + left + left + "Z\r", "aZ\n", "aZ"},
      {"Backspace at the start does nothing", "\b" + left + "Q\r", "Q\n", "Q"},
      {"erased characters vanish from the screen", "abcdef\b\b\b\r", "abc\n", "abc"},
      {"full line, Backspace, then one more", k39 + "\bY\r", std::string(38, 'x') + "Y\n",
       std::string(38, 'x') + "Y"},
      // Esc is no control byte here: it leaves the screen.
      {"control bytes refused",
       std::string("a\x0A"
                   "b\x1A"
                   "c\x1C"
                   "d\t"
                   "e\x7F"
                   "f\x01"
                   "g\x1F"
                   "h\x00\x48"
                   "i\r",
                   19),
       "abcdefghi\n", "abcdefghi"},
      {"other two-byte keys ignored",
       std::string("a\0\x48\0\x53\0\x3B\0\x86"
                   "b\r",
                   11),
       "ab\n", "ab"},
      {"bytes 0x80 to 0xFF stored as typed", "\x80\x9A\xB0\xDB\xE1\xFF\r",
       "\x80\x9A\xB0\xDB\xE1\xFF\n", "\x80\x9A\xB0\xDB\xE1\xFF"},
      {"Enter alone", "\r", "\n", ""},
  };
}

TEST_F(EntryScreen, LineEditingOnTheHeaderScreen) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    testing_support::ScopedConsole console;
    // The book belongs to the folder that was current when it was made, so it is reopened only
    // after the new folder is in place.
    reopen_book();
    console.keys().type(c.keys + "\r\r\r\r");
    AddressRecord header{};
    tagsmith::change_header(book_, &header);
    EXPECT_EQ(std::string(header.line1), c.stored);
    // Compares 50 cells, columns 25 to 74, padded with blanks, so erased characters must be gone
    // from the screen and not merely from the record.
    EXPECT_EQ(text_at(console.screen(), 25, 5, 50),
              c.shown + std::string(50 - c.shown.size(), ' '));
    // Backspace and Left at the start of the line must not eat into the prompt before it.
    EXPECT_EQ(text_at(console.screen(), 10, 5, 15), "Enter Line 1   ");
    EXPECT_EQ(read_file("header.dta"), c.stored + "\n\n\n\n");
    EXPECT_EQ(console.keys().pending(), 0u);
  }
}

TEST_F(EntryScreen, LineEditingOnTheLabelScreen) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    testing_support::ScopedConsole console;
    reopen_book();
    // The label screen needs one key more than the header screen: the N that answers its question
    // about another label.
    console.keys().type(c.keys + "\r\r\r\rN");
    // Has to follow reopen_book, which replaces the whole book and so the records in it.
    fill_table(0);
    EXPECT_EQ(add_addresses(0), 1);
    EXPECT_EQ(std::string(employee_[1].line1), c.stored);
    // The label prompt is 14 columns wide, one less than the header's, so typing starts at column
    // 24 here and not 25.
    EXPECT_EQ(text_at(console.screen(), 24, 5, 50),
              c.shown + std::string(50 - c.shown.size(), ' '));
    EXPECT_EQ(text_at(console.screen(), 10, 5, 14), "Enter Line 1  ");
    std::string stored_crlf = c.stored;
    // Position size() - 1 is that of the final newline, so "Hello\n" becomes "Hello\r\n". The
    // stored text always ends in one, even for Enter alone.
    stored_crlf.insert(stored_crlf.size() - 1, "\r");
    // The file holds the whole table from slot 0, not just the new record, so the old record comes
    // first.
    EXPECT_EQ(read_file("add.dta"), table_bytes(0) + stored_crlf + "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(console.keys().pending(), 0u);
  }
}

// --- Label entry screen -------------------------------------------------------

TEST_F(EntryScreen, LabelScreenCellByCellWithTotalFive) {
  set_colours();
  fill_table(5);
  keys().type("Ann Smith\r12 High St\r\rLeeds\rLS1 4AB\rN");
  EXPECT_EQ(add_addresses(5), 6);
  expect_screen({
      {5, at(10, "Enter Line 1  Ann Smith")},
      {6, at(10, "Enter Line 2  12 High St")},
      {7, at(10, "Enter Line 3")},
      {8, at(10, "Enter Line 4  Leeds")},
      {9, at(10, "Enter Line 5  LS1 4AB")},
      {21, at(10, "Enter another Label Y/NN")},
      {22, at(10, kNote)},
      {23, at(10, "Number of Labels in File 6")},
  });
  // The question is 23 characters from column 10, so it ends in column 32 and the answer is echoed
  // at 33. That is why row 21 above reads "Y/NN".
  EXPECT_EQ(text_at(screen(), 33, 21, 1), "N");
  expect_cursor(34, 21);
  EXPECT_EQ(lines_of(employee_[6]),
            (Record{"Ann Smith\n", "12 High St\n", "\n", "Leeds\n", "LS1 4AB\n"}));
  // Adding a record must leave the earlier slots alone; the new one goes into slot 6 only.
  for (int r = 0; r <= 5; ++r) EXPECT_EQ(lines_of(employee_[r]), numbered(r)) << "record " << r;
  EXPECT_EQ(read_file("add.dta"),
            table_bytes(5) + "Ann Smith\r\n12 High St\r\n\r\nLeeds\r\nLS1 4AB\r\n");
  EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(EntryScreen, LabelPromptsAppearOnlyWhenDue) {
  // These two rows are drawn before the first key is read, so they belong to every case. The
  // number is the slot being filled: the table ends at 2, so the screen already says 3 while
  // record 3 is being typed.
  const std::map<int, std::string> always = {{22, at(10, kNote)},
                                             {23, at(10, "Number of Labels in File 3")}};
  const struct {
    const char* keys;
    std::map<int, std::string> rows;
    int column, row;
  } cases[] = {
      {"", {{5, at(10, "Enter Line 1")}}, 24, 5},
      {"abc", {{5, at(10, "Enter Line 1  abc")}}, 27, 5},
      {"a\rb\r",
       {{5, at(10, "Enter Line 1  a")},
        {6, at(10, "Enter Line 2  b")},
        {7, at(10, "Enter Line 3")}},
       24,
       7},
      {"a\rb\rc\rd\re\r",
       {{5, at(10, "Enter Line 1  a")},
        {6, at(10, "Enter Line 2  b")},
        {7, at(10, "Enter Line 3  c")},
        {8, at(10, "Enter Line 4  d")},
        {9, at(10, "Enter Line 5  e")},
        {21, at(10, "Enter another Label Y/N")}},
       33,
       21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("keys: ") + c.keys);
    ScopedTempDir dir;
    testing_support::ScopedConsole console;
    reopen_book();
    console.keys().type(c.keys);
    fill_table(2);
    EXPECT_THROW(add_addresses(2), conio::InputEnded);
    std::map<int, std::string> rows = c.rows;
    // Rows 22 and 23 occur in no case's own map, so the insert adds both; it would not overwrite a
    // row already there.
    rows.insert(always.begin(), always.end());
    expect_rows(console.screen(), rows);
    EXPECT_EQ(console.screen().column(), c.column);
    EXPECT_EQ(console.screen().row(), c.row);
  }
}

TEST_F(EntryScreen, EnterAtAllFivePromptsAddsEmptyLines) {
  fill_table(0);
  keys().type("\r\r\r\r\rN");
  // Five empty lines still make a record: it is counted and saved, and an empty first line does
  // not end the entry.
  EXPECT_EQ(add_addresses(0), 1);
  EXPECT_EQ(lines_of(employee_[1]), kEmpty);
  EXPECT_EQ(read_file("add.dta"), table_bytes(0) + "\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(EntryScreen, OnlyYesGoesOnToAnotherRecord) {
  const struct {
    // 0xD9 differs from 'Y' (0x59) only in its top bit, so a comparison that ignored that bit
    // would be caught.
    std::string answer;
    bool goes_on;
  } cases[] = {
      {"y", true},  {"Y", true},  {"N", false},    {"n", false},    {"\r", false},
      {" ", false}, {"q", false}, {"\x1B", false}, {"\xD9", false},
  };
  for (const auto& c : cases) {
    // Several answers cannot be printed, so the trace gives the number. The cast keeps 0xD9 at 217
    // where char is signed.
    SCOPED_TRACE("answer " + std::to_string(static_cast<unsigned char>(c.answer[0])));
    ScopedTempDir dir;
    testing_support::ScopedConsole console;
    reopen_book();
    fill_table(3);
    // A second record and its answer follow; they stay unread if the first
    // answer ended the screen.
    console.keys().type("first record\r\r\r\r\r" + c.answer + "second\r\r\r\r\rN");
    const int total = add_addresses(3);
    if (c.goes_on) {
      EXPECT_EQ(total, 5);
      EXPECT_EQ(console.keys().pending(), 0u);
      EXPECT_STREQ(employee_[4].line1, "first record\n");
      EXPECT_STREQ(employee_[5].line1, "second\n");
      // The second record screen was drawn afresh over the longer first.
      EXPECT_EQ(trimmed_row(console.screen(), 5), at(10, "Enter Line 1  second"));
      EXPECT_EQ(trimmed_row(console.screen(), 23), at(10, "Number of Labels in File 5"));
      EXPECT_EQ(read_file("add.dta"),
                table_bytes(3) + "first record\r\n\r\n\r\n\r\n\r\n" + "second\r\n\r\n\r\n\r\n\r\n");
    } else {
      EXPECT_EQ(total, 4);
      // An answer other than Y or y ends the screen at once, so all 12 keys scripted for a second
      // record are still waiting.
      EXPECT_EQ(console.keys().pending(), std::string("second\r\r\r\r\rN").size());
      EXPECT_STREQ(employee_[4].line1, "first record\n");
      // The answer is echoed as its own byte, Esc included; only Enter leaves the cell blank.
      EXPECT_EQ(text_at(console.screen(), 33, 21, 1), c.answer == "\r" ? " " : c.answer);
      EXPECT_EQ(read_file("add.dta"), table_bytes(3) + "first record\r\n\r\n\r\n\r\n\r\n");
    }
  }
}

TEST_F(EntryScreen, TotalThirtyEightAllowsOneRecordWhateverTheAnswer) {
  for (const char* answer : {"Y", "y", "N"}) {
    SCOPED_TRACE(answer);
    ScopedTempDir dir;
    testing_support::ScopedConsole console;
    reopen_book();
    // Index 39 is the last that entry may fill, so starting from 38 leaves room for one record.
    fill_table(38);
    console.keys().type(std::string("last\r\r\r\r\r") + answer + "more");
    EXPECT_EQ(add_addresses(38), 39);
    EXPECT_EQ(trimmed_row(console.screen(), 23), at(10, "Number of Labels in File 39"));
    // The question is still asked and the answer echoed, though even Y cannot lead to another
    // record.
    EXPECT_EQ(trimmed_row(console.screen(), 21),
              at(10, std::string("Enter another Label Y/N") + answer));
    EXPECT_EQ(console.keys().pending(), 4u) << "no second record screen";
    EXPECT_STREQ(employee_[39].line1, "last\n");
    // Slot 40 exists in the table but is not for entry; its marker has to survive.
    EXPECT_STREQ(employee_[40].line1, "unused\n");
    EXPECT_EQ(read_file("add.dta"), table_bytes(38) + "last\r\n\r\n\r\n\r\n\r\n");
  }
}

TEST_F(EntryScreen, FullTableAsksNothingAndRewritesTheSameRecords) {
  // Forty records in LF-only lines: the rewrite turns them into CR LF.
  std::string lf_only;
  for (int r = 0; r < 40; ++r) {
    for (const std::string& line : numbered(r)) lf_only += line;
  }
  write_file("add.dta", lf_only);
  set_colours();
  // The load has to come after the file is written. Forty records fill indexes 0 to 39, hence 39
  // below.
  const int total = book_.load().last_index;
  ASSERT_EQ(total, 39);
  keys().type("x");
  EXPECT_EQ(add_addresses(total), 39);
  // The queued "x" is there to be ignored: a full table must return without waiting for a key.
  EXPECT_EQ(keys().waits(), 0u);
  // No row has text, yet each cell must carry the colours set above.
  expect_screen({});
  EXPECT_EQ(read_file("add.dta"), table_bytes(39));
}

TEST_F(EntryScreen, EmptyFileGivesSlotOne) {
  write_file("add.dta", "");
  const int total = book_.load().last_index;
  // An empty file loads as last index 0, not -1. Slot 0 therefore counts as an empty record and
  // the first label typed goes into slot 1.
  ASSERT_EQ(total, 0);
  keys().type("Bob\r\r\r\r\rN");
  EXPECT_EQ(add_addresses(total), 1);
  EXPECT_EQ(trimmed_row(screen(), 23), at(10, "Number of Labels in File 1"));
  EXPECT_STREQ(employee_[1].line1, "Bob\n");
  EXPECT_EQ(lines_of(employee_[0]), kEmpty);
  // The five CR LF pairs before "Bob" are the empty slot 0, which is saved like the others.
  EXPECT_EQ(read_file("add.dta"), "\r\n\r\n\r\n\r\n\r\nBob\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(EntryScreen, TwoByteKeyAtTheQuestionLeavesItsSecondByte) {
  fill_table(1);
  keys().type("a\r\r\r\r\r");
  // Queues two bytes, 0 and the scan code. The question reads a single byte, and 0 is not a yes,
  // so the screen ends with the scan code unread.
  keys().press(conio::scan::kUp);
  EXPECT_EQ(add_addresses(1), 2);
  ASSERT_EQ(keys().pending(), 1u);
  EXPECT_EQ(conio::getch(), conio::scan::kUp);
  EXPECT_EQ(read_file("add.dta"), table_bytes(1) + "a\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(EntryScreen, AddressFileLongerThanTheTableIsLeftAsItIs) {
  const struct {
    const char* name;
    std::string eol;
    // Five lines make a record: 205 lines are 41 records, one too many, and 201 are 40 full
    // records and a single line over.
    int lines;
  } cases[] = {
      {"41 records", "\r\n", 205}, {"41 records LF only", "\n", 205}, {"a line more", "\r\n", 201}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    testing_support::ScopedConsole console;
    reopen_book();
    std::string bytes;
    for (int i = 1; i <= c.lines; ++i) bytes += "address line " + std::to_string(i) + c.eol;
    write_file("add.dta", bytes);
    const tagsmith::AddressLoad load = book_.load();
    const int total = load.last_index;
    ASSERT_EQ(total, 39);
    // The flag tells that the file held more than the table could take; the index alone is 39 for
    // a file that just fits as well.
    ASSERT_TRUE(load.cut);
    EXPECT_EQ(add_addresses(total), 39);
    EXPECT_EQ(console.keys().waits(), 0u);
    // Saving the 40 loaded records would drop the rest of the file, so it is not rewritten at all.
    // Even LF line ends stay, where the full table that fits is turned into CR LF.
    EXPECT_EQ(read_file("add.dta"), bytes);
  }
}

// --- End of input on the label screen ----------------------------------------

TEST_F(EntryScreen, EndOfInputSavesTheCompletedRecordsOnly) {
  const struct {
    const char* name;
    std::string keys;
    // A record counts as complete at its fifth Enter; the question after it need not be answered
    // for it to be saved.
    std::vector<std::string> saved;  // line1 of each record added to the file
  } cases[] = {
      {"nothing typed", "", {}},
      {"half-typed first record", "a\rb\rc", {}},
      {"one record, question unanswered", "a\r\r\r\r\r", {"a\n"}},
      {"one record answered, the next half-typed", "a\r\r\r\r\rYb\r\r", {"a\n"}},
      {"two records answered, the third not begun", "a\r\r\r\r\ryb\r\r\r\r\rY", {"a\n", "b\n"}},
      {"two records, the second unanswered", "a\r\r\r\r\ryb\r\r\r\r\r", {"a\n", "b\n"}},
  };
  for (const conio::EndReason reason :
       {conio::EndReason::end_of_input, conio::EndReason::terminated}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ScopedTempDir dir;
      testing_support::ScopedConsole console;
      reopen_book();
      console.keys().ending = reason;
      console.keys().type(c.keys);
      fill_table(2);
      // Different content to start with, so the comparison shows that the file is rewritten from
      // the table even when no record was completed.
      write_file("add.dta", "old file\r\n");
      try {
        add_addresses(2);
        ADD_FAILURE() << "the screen ended without input";
      } catch (const conio::InputEnded& ended) {
        EXPECT_EQ(ended.reason(), reason);
      }
      std::string expected = table_bytes(2);
      for (const std::string& line1 : c.saved) {
        // Drops the newline of line1 and puts CR LF in its place, then four empty lines to
        // complete the record.
        expected += line1.substr(0, line1.size() - 1) + "\r\n\r\n\r\n\r\n\r\n";
      }
      EXPECT_EQ(read_file("add.dta"), expected);
    }
  }
}

}  // namespace
