// The address book commands on add.dta and header.dta in a temporary
// directory; every expected file is written out byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book_edits/actions.hpp"
#include "book_edits/book_files.hpp"
#include "book_edits/entries.hpp"
#include "store/address_record.hpp"
#include "support/book_told.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::file_exists;
using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;
namespace book = tagsmith::book;

using Lines = std::array<std::string, 5>;

// add.dta as the label programs write it: every line ends in CR LF.
std::string dta(const std::vector<Lines>& records) {
  // No separator or end mark is added, so an empty list gives an empty string and an empty line
  // still costs its CR LF. numbered(1) becomes NAME 1, 1 HIGH ST and TOWN 1, each with CR LF, then
  // two bare CR LF pairs.
  std::string bytes;
  for (const auto& record : records) {
    for (const auto& line : record) bytes += line + "\r\n";
  }
  return bytes;
}

// The number goes into three of the lines, so a record that lands in the wrong slot, or loses a
// line to its neighbour, no longer matches. The last two stay empty to show that empty lines keep
// their place.
Lines numbered(int i) {
  const std::string n = std::to_string(i);
  return {"NAME " + n, n + " HIGH ST", "TOWN " + n, "", ""};
}

// Both ends are included. A last below first gives no records, which the append test relies on
// when it asks for 1 to 0.
std::vector<Lines> numbered_records(int first, int last) {
  std::vector<Lines> records;
  for (int i = first; i <= last; ++i) records.push_back(numbered(i));
  return records;
}

// Fields are joined without quoting, so this suits only lines free of commas, quotes and line
// breaks. The header row is 31 bytes long with its CR LF; the too_many case below cuts off exactly
// that much.
std::string csv_of(const std::vector<Lines>& records) {
  std::string text = "line1,line2,line3,line4,line5\r\n";
  for (const auto& r : records)
    text += r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "\r\n";
  return text;
}

// Names only, in a set, so two snapshots compare equal whatever order the directory is walked in.
// Comparing one from before a command with one from after shows any file it left behind or
// removed.
std::set<std::string> files_here() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// io is built from out and err, so they must be declared before it. Both streams gather text over
// all the commands of one test; a test that needs the words of a single command empties the stream
// first. dir makes the fresh directory the current one, which is why bare file names work below.
class BookTest : public ::testing::Test {
 protected:
  std::ostringstream out;
  std::ostringstream err;
  testing_support::BookStreams io{out, err, true};
  ScopedTempDir dir;
};

// A CSV written by hand with a byte-order mark, quoted fields, commas and
// quotes inside them, accented letters, a CR LF row and an LF row.
TEST_F(BookTest, ImportsAHandWrittenCsvToTheExpectedBytes) {
  // The byte-order mark must not become part of the first header name. The literals are split
  // before letters such as the a of "al" because a hex escape takes in every hex digit that
  // follows it.
  write_file("in.csv",
             "\xEF\xBB\xBFline1,line2,line3,line4,line5\r\n"
             "\"Caf\xC3\xA9 \"\"Le Bon\"\"\",\"12, Rue de l'\xC3\x89glise\",Montr\xC3\xA9"
             "al,,"
             "\"Zo\xC3\xAB, c/o \"\"Ana\"\"\"\r\n"
             "Bob Smith,\"45 Oak Ave, Apt 2\",Riverton,,\n");
  ASSERT_EQ(testing_support::tell(book::import_entries("in.csv", false), io), 0) << err.str();
  // Each accented letter shrinks from two UTF-8 bytes to one code page 437 byte: C3 A9 to 82, C3
  // 89 to 90, C3 AB to 89. The second row ended in a bare LF, yet its lines are stored with CR LF
  // like the first row's.
  EXPECT_EQ(read_file("add.dta"),
            "Caf\x82 \"Le Bon\"\r\n12, Rue de l'\x90glise\r\nMontr\x82"
            "al\r\n\r\n"
            "Zo\x89, c/o \"Ana\"\r\n"
            "Bob Smith\r\n45 Oak Ave, Apt 2\r\nRiverton\r\n\r\n\r\n");
  EXPECT_EQ(out.str(), "Imported 2 addresses as entries 1 to 2.\n");
}

// The name is more than a label here: "missing" and "empty" both carry no bytes, and only the name
// tells the test whether to create the file.
struct Existing {
  const char* name;
  std::string add_dta;
  std::size_t records_before;  // the new one is entry records_before + 1
};

class ImportAppends : public BookTest, public ::testing::WithParamInterface<Existing> {};

// add.dta with no line, as much as with no file, gets the import from
// entry 1 on; after one record (total 0 too) it goes to entry 2.
TEST_P(ImportAppends, AfterTheRecordsInUse) {
  const Existing& existing = GetParam();
  // The case "empty" still writes a file of zero bytes; only "missing" leaves add.dta absent, so
  // the import has to create it.
  if (!existing.add_dta.empty() || std::string(existing.name) != "missing") {
    write_file("add.dta", existing.add_dta);
  }
  write_file("in.csv", csv_of({{"NEW ONE", "1 NEW RD", "", "", ""}}));
  ASSERT_EQ(testing_support::tell(book::import_entries("in.csv", false), io), 0) << err.str();
  const std::vector<Lines> before = numbered_records(1, static_cast<int>(existing.records_before));
  std::vector<Lines> after = before;
  after.push_back({"NEW ONE", "1 NEW RD", "", "", ""});
  // The whole file is compared in CR LF form, so in the lf_only case the two old records must come
  // out with their line ends converted, not just the new one.
  EXPECT_EQ(read_file("add.dta"), dta(after));
  EXPECT_EQ(out.str(),
            "Imported 1 address as entry " + std::to_string(existing.records_before + 1) + ".\n");
}

// The entry number told is the count before plus one: 0 gives entry 1, 2 gives entry 3, 7 gives
// entry 8. The last argument turns each name into a test name suffix, so names keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportAppends,
    ::testing::Values(Existing{"missing", "", 0}, Existing{"empty", "", 0},
                      Existing{"one", dta(numbered_records(1, 1)), 1},
                      Existing{"lf_only",
                               "NAME 1\n1 HIGH ST\nTOWN 1\n\n\nNAME 2\n2 HIGH ST\nTOWN 2\n\n\n", 2},
                      Existing{"seven", dta(numbered_records(1, 7)), 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The test puts the header row in front of rows, and that header is row 1, so the first row given
// here is reported as row 2.
struct BadRow {
  const char* name;
  std::string rows;    // after the header row
  std::string where;   // the start of the message
  std::string reason;  // a part of it
};

class ImportRefuses : public BookTest, public ::testing::WithParamInterface<BadRow> {};

TEST_P(ImportRefuses, NamingRowAndColumnAndWritingNothing) {
  const std::string before = dta(numbered_records(1, 3));
  write_file("add.dta", before);
  write_file("header.dta", "ACME\n\n\n\n\n");
  write_file("in.csv", "line1,line2,line3,line4,line5\r\n" + GetParam().rows);
  // Taken after the inputs are written, so the later comparison covers only what the import itself
  // creates or removes, such as a temporary file or a backup.
  const auto files = files_here();
  EXPECT_EQ(testing_support::tell(book::import_entries("in.csv", false), io), 1);
  // Problems are indented by two blanks under the refusal, and the colon must follow the place
  // directly. That makes "row 3" alone mean that no column is named, as for a row with the wrong
  // number of fields.
  EXPECT_NE(err.str().find("  " + GetParam().where + ": "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(GetParam().reason), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("nothing imported; add.dta is unchanged"), std::string::npos);
  EXPECT_EQ(read_file("add.dta"), before);
  EXPECT_EQ(files_here(), files);
  EXPECT_EQ(out.str(), "");
}

// In too_many, add.dta already holds 3 records, so 37 of the 38 new rows fit. The 38th does not,
// and with the header as row 1 it is row 39. Its substr(31) drops the header that csv_of wrote,
// since the test adds its own. In the line break cases a break inside quotes belongs to the field
// and does not start a new row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportRefuses,
    ::testing::Values(
        BadRow{"too_long", "A,B,C,D,E\r\nA," + std::string(40, 'x') + ",C,D,E\r\n",
               "row 3, column 2 (line2)", "is 40 characters long; a line holds at most 39"},
        BadRow{"no_cp437", "A,B,C,5 \xE2\x82\xAC,E\r\n", "row 2, column 4 (line4)",
               "U+20AC, which code page 437 has not got"},
        BadRow{"line_break", "\"TWO\r\nLINES\",B,C,D,E\r\n", "row 2, column 1 (line1)",
               "holds a line break"},
        BadRow{"lf_break", "A,B,C,D,E\r\nA,B,C,D,\"E\nF\"\r\n", "row 3, column 5 (line5)",
               "holds a line break"},
        BadRow{"control", "A,B,\"TAB\tHERE\",D,E\r\n", "row 2, column 3 (line3)",
               "control character U+0009"},
        BadRow{"four_fields", "A,B,C,D,E\r\nA,B,C,D\r\nA,B,C,D,E\r\n", "row 3",
               "4 fields; a row holds five"},
        BadRow{"six_fields", "A,B,C,D,E,F\r\n", "row 2", "6 fields; a row holds five"},
        BadRow{"blank_row", "A,B,C,D,E\r\n\r\nA,B,C,D,E\r\n", "row 3", "1 field; a row holds five"},
        BadRow{"bad_utf8", "A,B\xC3,C,D,E\r\n", "row 2, column 2 (line2)", "not valid UTF-8"},
        BadRow{"open_quote", "A,B,C,D,\"E\r\n", "row 2, column 5", "a quoted field is not closed"},
        BadRow{"too_many", csv_of(numbered_records(4, 41)).substr(31), "row 39",
               "the file holds 38 addresses and there is room for 37 more (40 at most)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookTest, ImportWithoutTheHeaderRowIsRefused) {
  // Five well-formed fields are not enough: without the check on names, the first address would be
  // swallowed as a header and lost.
  write_file("in.csv", "JOHN SMITH,45 OAK AVE,RIVERTON,,\r\n");
  EXPECT_EQ(testing_support::tell(book::import_entries("in.csv", false), io), 1);
  EXPECT_NE(err.str().find("row 1: the first row must name the five lines: "
                           "line1,line2,line3,line4,line5"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(file_exists("add.dta"));
}

TEST_F(BookTest, ImportFillsTheTableToExactlyFortyAndNoFurther) {
  // With 37 entries there are three free slots, so the fourth address, on row 5 of the CSV, is the
  // first without room. The three that would fit are not taken either: an import goes in whole or
  // not at all.
  write_file("add.dta", dta(numbered_records(1, 37)));
  write_file("four.csv", csv_of(numbered_records(38, 41)));
  EXPECT_EQ(testing_support::tell(book::import_entries("four.csv", false), io), 1);
  EXPECT_NE(err.str().find("row 5: the file holds 4 addresses and there is room for 3 more"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(1, 37)));

  // 37 and 3 make exactly 40, so the limit itself is allowed.
  write_file("three.csv", csv_of(numbered_records(38, 40)));
  ASSERT_EQ(testing_support::tell(book::import_entries("three.csv", false), io), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(1, 40)));
  // An exact match works although out was never emptied, because the refused import before it
  // wrote nothing there.
  EXPECT_EQ(out.str(), "Imported 3 addresses as entries 38 to 40.\n");

  // A full table leaves room for 0, so the first address row, row 2, is already the one refused.
  write_file("one.csv", csv_of(numbered_records(41, 41)));
  EXPECT_EQ(testing_support::tell(book::import_entries("one.csv", false), io), 1);
  EXPECT_NE(err.str().find("row 2: the file holds 1 address and there is room for 0 more"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(1, 40)));
}

TEST_F(BookTest, ReplaceTakesFortyRowsAndRefusesFortyOne) {
  // The two existing records must not count against the limit when the list is replaced: the room
  // told is 40, not 38, and the first row too many is 42, the 41st address after the header.
  write_file("add.dta", dta(numbered_records(1, 2)));
  write_file("41.csv", csv_of(numbered_records(101, 141)));
  EXPECT_EQ(testing_support::tell(book::import_entries("41.csv", true), io), 1);
  EXPECT_NE(err.str().find("row 42: the file holds 41 addresses and there is room for 40 more"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(1, 2)));

  write_file("40.csv", csv_of(numbered_records(101, 140)));
  ASSERT_EQ(testing_support::tell(book::import_entries("40.csv", true), io), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(101, 140)));
  EXPECT_EQ(out.str(), "Replaced the address list with 40 addresses as entries 1 to 40.\n");
}

// Quotes, commas, accents, leading blanks and empty lines survive the
// round trip byte for byte.
TEST_F(BookTest, ExportThenImportReplaceGivesTheSameAddDta) {
  // Three records of five lines. Between them they hold what a CSV could lose: quotes, a comma,
  // bytes above 7F, leading blanks, and empty lines both between filled ones and at the end.
  const std::string original =
      "Caf\x82 \"Le Bon\"\r\n12, Rue de l'\x90glise\r\nMontr\x82"
      "al\r\n\r\nQU\x90"
      "BEC\r\n"
      "  INDENTED\r\n\r\n\r\n\r\nlast \xAE\xAF\r\n"
      "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n";
  write_file("add.dta", original);
  ASSERT_EQ(testing_support::tell(book::export_entries(std::string("book.csv")), io), 0)
      << err.str();
  // A field is quoted when it holds a comma or a quote, and also when it starts with blanks, which
  // a spreadsheet or another reader might otherwise trim. The guillemets AE and AF become the
  // two-byte C2 AB and C2 BB.
  EXPECT_EQ(read_file("book.csv"),
            "line1,line2,line3,line4,line5\r\n"
            "\"Caf\xC3\xA9 \"\"Le Bon\"\"\",\"12, Rue de l'\xC3\x89glise\",Montr\xC3\xA9"
            "al,,"
            "QU\xC3\x89"
            "BEC\r\n"
            "\"  INDENTED\",,,,last \xC2\xAB\xC2\xBB\r\n"
            "JOHN SMITH,45 OAK AVE,RIVERTON,,\r\n");
  EXPECT_EQ(out.str(), "Exported 3 addresses to book.csv.\n");

  // Nine unrelated records replace the original first, so the final match can come only from
  // book.csv and not from a file that was simply left alone.
  write_file("add.dta", dta(numbered_records(1, 9)));
  ASSERT_EQ(testing_support::tell(book::import_entries("book.csv", true), io), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), original);
}

TEST_F(BookTest, ExportToStandardOutputOfAnEmptyBookIsTheHeaderRow) {
  // No add.dta exists here, and that counts as an empty book rather than an error. With no file
  // name given, the CSV itself goes to out, with no line about how many were exported.
  ASSERT_EQ(testing_support::tell(book::export_entries(std::nullopt), io), 0);
  EXPECT_EQ(out.str(), "line1,line2,line3,line4,line5\r\n");
}

TEST_F(BookTest, ExportRefusesLinesACsvCannotCarry) {
  // A tab in entry 2, and in entry 3 a file line of 45 characters that
  // runs on over two fields.
  write_file("add.dta", "A\r\nB\r\nC\r\nD\r\nE\r\nA\r\nB\tX\r\nC\r\nD\r\nE\r\n" +
                            std::string(45, 'L') + "\r\nB\r\nC\r\nD\r\n");
  // Both problems are reported in one run, each with its entry and line, so the user need not
  // repeat the export to find the second. The refusal comes before book.csv is created.
  EXPECT_EQ(testing_support::tell(book::export_entries(std::string("book.csv")), io), 1);
  EXPECT_NE(err.str().find("entry 2, line 2: the line holds the byte 0x09"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("entry 3, line 1: the line runs on into the next"), std::string::npos)
      << err.str();
  EXPECT_FALSE(file_exists("book.csv"));
}

// The numbers in left are the old ones. Since a record's text carries its old number, they say
// both which records survive and where each now stands.
struct Deletion {
  const char* name;
  int records;
  std::vector<int> numbers;
  std::vector<int> left;  // the numbers of the records that stay, in order
  std::string told;
};

class DeleteEntries : public BookTest, public ::testing::WithParamInterface<Deletion> {};

TEST_P(DeleteEntries, LaterEntriesMoveUpAndTheNumbersAreTold) {
  const Deletion& d = GetParam();
  write_file("add.dta", dta(numbered_records(1, d.records)));
  ASSERT_EQ(testing_support::tell(book::delete_numbers(d.numbers, io.utf8), io), 0) << err.str();
  std::vector<Lines> left;
  // Built from the old number, so after deleting entry 3 of 5 the third slot is expected to hold
  // NAME 4.
  for (int n : d.left) left.push_back(numbered(n));
  EXPECT_EQ(read_file("add.dta"), dta(left));
  EXPECT_EQ(out.str(), d.told);
}

// In the case "two" the numbers are given as 4, 2 but told in rising order, and they mean the
// entries as they stood before the command: deleting 2 must not make 4 point at the old entry 5.
// Entry 3 has one deletion before it and becomes 2; entry 5 has two and becomes 3. A run that
// moves by the same step is told as one range.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteEntries,
    ::testing::Values(
        Deletion{"first",
                 5,
                 {1},
                 {2, 3, 4, 5},
                 "Deleted entry 1: NAME 1\nEntries 2 to 5 are now 1 to 4.\n"},
        Deletion{"middle",
                 5,
                 {3},
                 {1, 2, 4, 5},
                 "Deleted entry 3: NAME 3\nEntries 4 to 5 are now 3 to 4.\n"},
        Deletion{
            "last", 5, {5}, {1, 2, 3, 4}, "Deleted entry 5: NAME 5\nNo other entry has moved.\n"},
        Deletion{"two",
                 5,
                 {4, 2},
                 {1, 3, 5},
                 "Deleted entry 2: NAME 2\nDeleted entry 4: NAME 4\n"
                 "Entry 3 is now 2; entry 5 is now 3.\n"},
        Deletion{"the_only", 1, {1}, {}, "Deleted entry 1: NAME 1\nNo other entry has moved.\n"},
        Deletion{"last_slot_of_forty",
                 40,
                 {40},
                 [] {
                   // Entries 1 to 39 stay where they are: removing the last slot of a full table
                   // has nothing behind it to move up.
                   std::vector<int> v;
                   for (int i = 1; i <= 39; ++i) v.push_back(i);
                   return v;
                 }(),
                 "Deleted entry 40: NAME 40\nNo other entry has moved.\n"},
        Deletion{"first_of_forty",
                 40,
                 {1},
                 [] {
                   // The other end of a full table: 39 records each move up by one, so old entry
                   // 40 becomes 39 and slot 40 falls empty.
                   std::vector<int> v;
                   for (int i = 2; i <= 40; ++i) v.push_back(i);
                   return v;
                 }(),
                 "Deleted entry 1: NAME 1\nEntries 2 to 40 are now 1 to 39.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entry and line numbers both count from 1, as the user types them.
struct Edit {
  const char* name;
  int records;
  int n;
  int k;
  std::string text;   // UTF-8, as typed on the command line
  std::string bytes;  // as it must stand in add.dta
};

class EditEntry : public BookTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EditEntry, ReplacesThatLineOnly) {
  const Edit& e = GetParam();
  write_file("add.dta", dta(numbered_records(1, e.records)));
  ASSERT_EQ(testing_support::tell(book::edit_line(e.n, e.k, e.text, io.utf8), io), 0) << err.str();
  std::vector<Lines> expected = numbered_records(1, e.records);
  // The one expected change, made to a copy of the records; comparing the whole file then proves
  // that no other line moved or changed. Both numbers lose 1 to become indexes, and at() throws on
  // a bad case instead of writing outside the vector.
  expected.at(static_cast<std::size_t>(e.n) - 1).at(static_cast<std::size_t>(e.k) - 1) = e.bytes;
  EXPECT_EQ(read_file("add.dta"), dta(expected));
  // The reply repeats the text in UTF-8 as it was typed, while the file holds the code page 437
  // bytes.
  EXPECT_EQ(out.str(), "Entry " + std::to_string(e.n) + ", line " + std::to_string(e.k) +
                           " is now: " + e.text + "\n");
}

// The longest case uses 39 characters, the most a line holds; 40 is refused further down.
// "emptied" shows that an empty text is a valid edit that clears the line and keeps its CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditEntry,
    ::testing::Values(Edit{"first", 5, 1, 1, "JOHN SMITH", "JOHN SMITH"},
                      Edit{"middle", 5, 3, 2, "12, Rue de l'\xC3\x89glise",
                           "12, Rue de l'\x90glise"},
                      Edit{"last", 5, 5, 5, "ZIP 12345", "ZIP 12345"},
                      Edit{"emptied", 5, 2, 1, "", ""},
                      Edit{"longest", 5, 4, 3, std::string(39, 'W'), std::string(39, 'W')},
                      Edit{"last_slot_of_forty", 40, 40, 4, "Caf\xC3\xA9", "Caf\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

// told is the middle of the message only; the test adds the program name in front and the closing
// words behind.
struct Refusal {
  const char* name;
  int n;
  int k;
  std::string text;
  std::string told;
};

class EditRefuses : public BookTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(EditRefuses, LeavingAddDtaAsItWas) {
  const std::string before = dta(numbered_records(1, 5));
  write_file("add.dta", before);
  EXPECT_EQ(testing_support::tell(
                book::edit_line(GetParam().n, GetParam().k, GetParam().text, io.utf8), io),
            1);
  // An exact match, so a refused edit gives one message and no further notes.
  EXPECT_EQ(err.str(), "tagsmith: " + GetParam().told + "; nothing was changed\n");
  EXPECT_EQ(read_file("add.dta"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditRefuses,
    ::testing::Values(Refusal{"entry_0", 0, 1, "X", "there is no entry 0; the entries are 1 to 5"},
                      Refusal{"entry_6", 6, 1, "X", "there is no entry 6; the entries are 1 to 5"},
                      Refusal{"line_6", 1, 6, "X", "there is no line 6; the lines are 1 to 5"},
                      Refusal{"too_long", 1, 1, std::string(40, 'x'),
                              "the new line is 40 characters long; a line holds at most 39"},
                      Refusal{"escape", 2, 2, "\x1B[31m",
                              "the new line holds the control character U+001B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookTest, DeleteRefusesBadNumbersAndDeletesNothing) {
  const std::string before = dta(numbered_records(1, 3));
  write_file("add.dta", before);
  // One number past the end, one below 1, one given twice, and one good number beside a bad one.
  // In the last, entry 2 exists but must stay, since the numbers are accepted together or not at
  // all.
  for (const auto& numbers : std::vector<std::vector<int>>{{4}, {0}, {1, 1}, {2, 9}}) {
    // Emptied on each pass; otherwise the message of an earlier pass would satisfy the search.
    err.str("");
    EXPECT_EQ(testing_support::tell(book::delete_numbers(numbers, io.utf8), io), 1);
    EXPECT_NE(err.str().find("; nothing was deleted"), std::string::npos) << err.str();
    EXPECT_EQ(read_file("add.dta"), before);
  }
  // With no entries there is no range to quote, so the message differs from the one for a number
  // out of range.
  write_file("add.dta", "");
  err.str("");
  EXPECT_EQ(testing_support::tell(book::delete_numbers({1}, io.utf8), io), 1);
  EXPECT_EQ(err.str(), "tagsmith: there are no entries; nothing was deleted\n");
  // out is not emptied anywhere in this test, so this covers all five refused commands at once.
  EXPECT_EQ(out.str(), "");
}

TEST_F(BookTest, ListNumbersEntriesAsTheAddressListDoes) {
  // The second record has the lone byte 1B as its second line. It must be listed as the arrow that
  // code page 437 shows for it, U+2190, and not reach the terminal as an escape.
  write_file("add.dta",
             "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\nCaf\x82\r\n\x1B\r\nB\r\nC\r\nD\r\n");
  ASSERT_EQ(testing_support::tell(book::list_entries(false, io.utf8), io), 0);
  // The guards: FNV-1a of the five stored lines, a NUL and the count of
  // entries holding them ("1"), its low 32 bits.
  EXPECT_EQ(out.str(), " 1  JOHN SMITH" + std::string(31, ' ') +
                           "--if-entry fd852efd\n    45 OAK AVE\n    RIVERTON\n    \n    \n"
                           " 2  Caf\xC3\xA9" +
                           std::string(37, ' ') +
                           "--if-entry 60555e88\n    \xE2\x86\x90\n    B\n    C\n    D\n");
  out.str("");
  // The same entries in CSV form carry the same guards in a seventh column, without padding, so a
  // script can take them from either listing.
  ASSERT_EQ(testing_support::tell(book::list_entries(true, io.utf8), io), 0);
  EXPECT_EQ(out.str(),
            "entry,line1,line2,line3,line4,line5,if-entry\r\n"
            "1,JOHN SMITH,45 OAK AVE,RIVERTON,,,fd852efd\r\n"
            "2,Caf\xC3\xA9,\xE2\x86\x90,B,C,D,60555e88\r\n");
}

TEST_F(BookTest, ListOfAnEmptyFileSaysSo) {
  write_file("add.dta", "");
  ASSERT_EQ(testing_support::tell(book::list_entries(false, io.utf8), io), 0);
  EXPECT_EQ(out.str(), "add.dta holds no addresses.\n");
}

TEST_F(BookTest, HeaderIsShownAndReplacedAsBinaryLfLines) {
  // Only LF ends a line here, so the CR after the first line is part of its text and is shown as
  // the note sign, U+266A, that code page 437 has at 0D. The file stops after three lines; the
  // other two are shown as empty.
  write_file("header.dta", "ACME SUPPLY CO\r\n12 MAIN ST\nSPRINGFIELD\n");
  ASSERT_EQ(testing_support::tell(book::show_header(io.utf8), io), 0);
  EXPECT_EQ(out.str(),
            "line 1: ACME SUPPLY CO\xE2\x99\xAA\nline 2: 12 MAIN ST\nline 3: SPRINGFIELD\n"
            "line 4: \nline 5: \n");
  out.str("");
  ASSERT_EQ(
      testing_support::tell(
          book::set_header({"Caf\xC3\xA9 \"Le Bon\"", "12 MAIN ST", "", "SPRINGFIELD", "USA"}), io),
      0)
      << err.str();
  // Unlike add.dta, the header is written with bare LF ends. All five lines are replaced, so the
  // old CR is gone and the empty third line keeps its place.
  EXPECT_EQ(read_file("header.dta"), "Caf\x82 \"Le Bon\"\n12 MAIN ST\n\nSPRINGFIELD\nUSA\n");
  EXPECT_EQ(out.str(), "The FROM header is replaced.\n");
}

TEST_F(BookTest, HeaderSetIsCheckedAsTypedLines) {
  write_file("header.dta", "ACME\n\n\n\n\n");
  // Two of the five lines are bad for different reasons, and both are reported. The three good
  // ones are not stored, as the header changes whole or stays.
  EXPECT_EQ(testing_support::tell(
                book::set_header({"OK", std::string(40, 'x'), "OK", "5 \xE2\x82\xAC", "OK"}), io),
            1);
  EXPECT_EQ(err.str(),
            "tagsmith: the FROM header is unchanged:\n"
            "  line 2: the text is 40 characters long; a line holds at most 39\n"
            "  line 4: the text holds the character U+20AC, which code page 437 has not got\n");
  EXPECT_EQ(read_file("header.dta"), "ACME\n\n\n\n\n");
}

}  // namespace

namespace {

// Another program saving between our load and our save.
TEST_F(BookTest, AppendAfterAnotherProgramSavedKeepsItsRecordsFirst) {
  write_file("add.dta", dta(numbered_records(1, 2)));
  book::AddressFile file = book::load_addresses();
  write_file("add.dta", dta(numbered_records(1, 3)));  // the clerk's record 3
  const auto outcome = book::append_addresses(file, {[] {
                                                tagsmith::AddressRecord f;
                                                tagsmith::clear_record(f);
                                                book::set_line(f, 1, "NAME 4");
                                                book::set_line(f, 2, "4 HIGH ST");
                                                book::set_line(f, 3, "TOWN 4");
                                                return f;
                                              }()});
  EXPECT_FALSE(outcome.error) << outcome.error->message;
  EXPECT_EQ(outcome.count, 4U);
  // Asserted rather than expected, since the next line reads the first note and must not run on an
  // empty list.
  ASSERT_EQ(outcome.notes.size(), 1U);
  EXPECT_NE(outcome.notes[0].find("changed by another program meanwhile"), std::string::npos);
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(1, 4)));
}

TEST_F(BookTest, DeleteRefusesWhenAnotherProgramSavedSinceTheLoad) {
  write_file("add.dta", dta(numbered_records(1, 3)));
  book::AddressFile file = book::load_addresses();
  write_file("add.dta", dta(numbered_records(1, 4)));
  // A list worked out from the three records loaded. Writing it would drop the fourth, saved since
  // then, so replacing has to be refused where appending could go on: an append keeps what is
  // there, a replacement does not.
  book::Entries fewer(file.entries.begin() + 1, file.entries.end());
  const auto outcome = book::replace_addresses(file, fewer);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->message, "add.dta changed since it was read");
  // Set beside the message so that a caller can tell this conflict from other failures without
  // comparing texts.
  EXPECT_TRUE(outcome.changed_meanwhile);
  EXPECT_EQ(read_file("add.dta"), dta(numbered_records(1, 4)));
}

// Bytes after a Ctrl-Z are not lost to a rewrite: the old file is kept.
TEST_F(BookTest, ARewriteOfAFileWithBytesTheTableCannotCarryKeepsABackup) {
  const std::string old_file = dta(numbered_records(1, 2)) +
                               "\x1A"
                               "OLD NOTES\r\n";
  write_file("add.dta", old_file);
  // The command succeeds with status 0 even though it has a note to give; the note goes to err and
  // leaves out for the result.
  ASSERT_EQ(testing_support::tell(book::delete_numbers({1}, io.utf8), io), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), dta({numbered(2)}));
  // The backup is the old file byte for byte, so it holds the deleted first record as well as the
  // text after the Ctrl-Z.
  EXPECT_EQ(read_file("add.dta.bak"), old_file);
  EXPECT_EQ(err.str(),
            "tagsmith: note: the old add.dta held bytes the address table cannot carry; it is "
            "kept as add.dta.bak\n");
}

TEST_F(BookTest, AFileOfMoreThanFortyIsNotRewritten) {
  // One record more than the table holds. Rewriting from the table would lose the 41st, so
  // deleting, both kinds of import and editing are each refused, even the replacing import that
  // needs none of the old records.
  const std::string big = dta(numbered_records(1, 41));
  write_file("add.dta", big);
  EXPECT_EQ(testing_support::tell(book::delete_numbers({1}, io.utf8), io), 1);
  write_file("one.csv", csv_of(numbered_records(50, 50)));
  EXPECT_EQ(testing_support::tell(book::import_entries("one.csv", false), io), 1);
  EXPECT_EQ(testing_support::tell(book::import_entries("one.csv", true), io), 1);
  EXPECT_EQ(testing_support::tell(book::edit_line(1, 1, "X", io.utf8), io), 1);
  EXPECT_NE(err.str().find("add.dta holds more than 40 addresses; it is left as it is"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(read_file("add.dta"), big);
}

// What a command told before a data file turned unreadable under it is
// kept, and the command is refused after it rather than thrown out of.
TEST(Guarded, AnUnreadableFileMidwayRefusesAfterWhatWasTold) {
  // The work fills a report that guarded hands it by reference, so lines already told outlive the
  // exception. guarded turns the throw into an ordinary error: the exception's text becomes the
  // message, and the told lines travel with it.
  const tagsmith::Result<book::Report> outcome =
      book::guarded([](book::Report& report) -> tagsmith::Result<book::Report> {
        report.told.push_back("note: add.dta.bak kept");
        throw book::Unreadable("add.dta was not read: it is a FIFO");
      });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "add.dta was not read: it is a FIFO");
  EXPECT_EQ(outcome.error().kind, tagsmith::Error::Kind::failed);
  EXPECT_EQ(outcome.error().told, std::vector<std::string>{"note: add.dta.bak kept"});
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(testing_support::tell(outcome, {out, err, true}), 1);
  // Notes come first, in the order they were told, and the refusal last, each on its own line
  // behind the program name.
  EXPECT_EQ(err.str(),
            "tagsmith: note: add.dta.bak kept\n"
            "tagsmith: add.dta was not read: it is a FIFO\n");
  EXPECT_EQ(out.str(), "");
}

// A refusal's problems go under it, indented, after the notes.
TEST(Guarded, ARefusalTellsItsProblemsUnderIt) {
  // The first text is output meant for a success, the list holds notes. Refusing keeps the notes
  // and drops the output, which is why out stays empty at the end.
  book::Report report{"unsaid\n", {"warning: header.dta is missing"}};
  const tagsmith::Result<book::Report> outcome =
      report.refused("nothing imported:", {"row 2: bad", "row 3: bad"});
  ASSERT_FALSE(outcome);
  // The extra parentheses are needed because the macro would take the comma between the two
  // strings as the start of another argument.
  EXPECT_EQ(outcome.error().details, (std::vector<std::string>{"row 2: bad", "row 3: bad"}));
  EXPECT_EQ(outcome.error().told, std::vector<std::string>{"warning: header.dta is missing"});
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(testing_support::tell(outcome, {out, err, true}), 1);
  // Only the notes and the refusal carry the program name; the details are indented by two blanks
  // beneath it, the form the import tests search for.
  EXPECT_EQ(err.str(),
            "tagsmith: warning: header.dta is missing\n"
            "tagsmith: nothing imported:\n"
            "  row 2: bad\n"
            "  row 3: bad\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
