// delete and edit after another program changed add.dta: what the numbers
// meant and mean now; --if-line1 acts only on the address meant. export
// writes every record of the file, also past the 40 the table takes.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "book_edits/actions.hpp"
#include "book_edits/book_files.hpp"
#include "support/book_told.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;
namespace book = tagsmith::book;

// Records named Person<i>, their other lines empty, as the label programs
// write them.
std::string people(const std::vector<int>& numbers) {
  std::string bytes;
  for (const int i : numbers) bytes += "Person" + std::to_string(i) + "\r\n\r\n\r\n\r\n\r\n";
  return bytes;
}

// Each test gets its own streams and its own directory, so what one test writes to add.dta or err
// cannot show up in another.
class Guards : public ::testing::Test {
 protected:
  std::ostringstream out;
  std::ostringstream err;
  // io is built from out and err, and members are initialised in the order they are declared, so
  // both streams must stay above it.
  testing_support::BookStreams io{out, err, true};
  ScopedTempDir dir;
};

// Read with Person3 at 3; another program deletes Person3 before our save.
TEST_F(Guards, ADeleteAfterAChangeNamesTheEntryAsItWasRead) {
  write_file("add.dta", people({1, 2, 3, 4, 5}));
  // Reading and saving are separate calls here, so the test can put another program's change
  // exactly between them without threads.
  book::AddressFile read = book::load_addresses();
  write_file("add.dta", people({1, 2, 4, 5}));
  // delete_read gets the list as it was read, with Person3 at 3, and must notice that the file no
  // longer matches. tell writes the outcome to the streams and returns the exit status: 1 for a
  // refusal, 0 when the work was done.
  EXPECT_EQ(testing_support::tell(book::delete_read(read, {3}, io.utf8), io), 1);
  EXPECT_EQ(err.str(),
            "tagsmith: entry 3 was Person3; add.dta changed since; it now holds Person4 at 3 "
            "(--if-line1 names the address meant); nothing was deleted\n");
  EXPECT_EQ(out.str(), "");
  // The refusal must leave the other program's version in place; saving the older list would bring
  // Person3 back.
  EXPECT_EQ(read_file("add.dta"), people({1, 2, 4, 5}));
}

// With 2 and 5 deleted by the other program, Person3 has moved up to 2 and the file ends at entry
// 3. So one number now means somebody else and the other nobody, and the message words the two
// differently.
TEST_F(Guards, SeveralEntriesAndOneNoLongerThere) {
  write_file("add.dta", people({1, 2, 3, 4, 5}));
  book::AddressFile read = book::load_addresses();
  write_file("add.dta", people({1, 3, 4}));
  EXPECT_EQ(testing_support::tell(book::delete_read(read, {2, 5}, io.utf8), io), 1);
  EXPECT_EQ(err.str(),
            "tagsmith: entry 2 was Person2, entry 5 was Person5; add.dta changed since; it now "
            "holds Person3 at 2 and no entry 5 (--if-line1 names the address meant); nothing "
            "was deleted\n");
  EXPECT_EQ(read_file("add.dta"), people({1, 3, 4}));
}

TEST_F(Guards, AnEditAfterAChangeNamesTheEntryAsItWasRead) {
  write_file("add.dta", people({1, 2, 3}));
  book::AddressFile read = book::load_addresses();
  write_file("add.dta", people({2, 3}));
  EXPECT_EQ(testing_support::tell(book::edit_read(read, 1, 2, "NEW STREET", io.utf8), io), 1);
  EXPECT_EQ(err.str(),
            "tagsmith: entry 1 was Person1; add.dta changed since; it now holds Person2 at 1 "
            "(--if-line1 names the address meant); nothing was changed\n");
  EXPECT_EQ(read_file("add.dta"), people({2, 3}));
}

// What a script does after such a refusal: it names the address it means,
// so whoever holds the number now is safe.
TEST_F(Guards, IfLine1DeletesOnlyTheAddressMeant) {
  write_file("add.dta", people({1, 2, 4, 5}));
  // delete_numbers reads the file itself, so it sees only the changed list and has nothing older
  // to compare with; the first line given is what tells it that Person4 is not the one meant.
  EXPECT_EQ(testing_support::tell(book::delete_numbers({3}, io.utf8, {"Person3"}), io), 1);
  EXPECT_EQ(err.str(), "tagsmith: entry 3 is Person4, not Person3; nothing was deleted\n");
  EXPECT_EQ(read_file("add.dta"), people({1, 2, 4, 5}));
  err.str("");
  // First lines pair with numbers by position: 3 with Person4, 1 with Person1. Both numbers count
  // in the file as it stood before the command, so removing entry 1 must not shift what 3 means.
  EXPECT_EQ(
      testing_support::tell(book::delete_numbers({3, 1}, io.utf8, {"Person4", "Person1"}), io), 0)
      << err.str();
  // The report goes in file order, not in the order asked. Person2 moves from 2 to 1 and Person5
  // from 4 to 2.
  EXPECT_EQ(out.str(),
            "Deleted entry 1: Person1\nDeleted entry 3: Person4\n"
            "Entry 2 is now 1; entry 4 is now 2.\n");
  EXPECT_EQ(read_file("add.dta"), people({2, 5}));
}

// Person1 does match entry 1, but entry 2 would go unguarded, so the whole command is refused and
// not even entry 1 is deleted.
TEST_F(Guards, IfLine1OnceForEachNumber) {
  write_file("add.dta", people({1, 2, 3}));
  EXPECT_EQ(testing_support::tell(book::delete_numbers({1, 2}, io.utf8, {"Person1"}), io), 1);
  EXPECT_EQ(err.str(),
            "tagsmith: give --if-line1 once for each entry number, in the same order (2 numbers, "
            "1 first lines); nothing was deleted\n");
  EXPECT_EQ(read_file("add.dta"), people({1, 2, 3}));
}

// The same edit is tried twice on one file: the wrong first line refuses it, the right one lets it
// through.
TEST_F(Guards, IfLine1GuardsAnEdit) {
  write_file("add.dta", people({1, 2}));
  EXPECT_EQ(testing_support::tell(book::edit_line(2, 2, "1 HIGH ST", io.utf8, {"Person1"}), io), 1);
  EXPECT_EQ(err.str(), "tagsmith: entry 2 is Person2, not Person1; nothing was changed\n");
  EXPECT_EQ(testing_support::tell(book::edit_line(2, 2, "1 HIGH ST", io.utf8, {"Person2"}), io), 0)
      << err.str();
  EXPECT_EQ(read_file("add.dta"), people({1}) + "Person2\r\n1 HIGH ST\r\n\r\n\r\n\r\n");
}

// Accented first lines compare as the address list shows them.
TEST_F(Guards, IfLine1TakesTheTextAsTyped) {
  write_file("add.dta", "Caf\x82\r\n\r\n\r\n\r\n\r\n");  // é in code page 437
  // The file holds one byte for the last letter and the argument two, so comparing raw bytes would
  // refuse this deletion.
  EXPECT_EQ(testing_support::tell(book::delete_numbers({1}, io.utf8, {"Caf\xC3\xA9"}), io), 0)
      << err.str();
  // Deleting the only entry leaves an empty file, not a blank record.
  EXPECT_EQ(read_file("add.dta"), "");
}

TEST_F(Guards, ExportWritesEveryRecordPastForty) {
  std::vector<int> all;
  for (int i = 1; i <= 45; ++i) all.push_back(i);
  write_file("add.dta", people(all));
  ASSERT_EQ(testing_support::tell(book::export_entries(std::string("all.csv")), io), 0)
      << err.str();
  std::string csv = "line1,line2,line3,line4,line5\r\n";
  // Empty lines still become fields, so each row has its five columns: a name and four commas.
  for (int i = 1; i <= 45; ++i) csv += "Person" + std::to_string(i) + ",,,,\r\n";
  EXPECT_EQ(read_file("all.csv"), csv);
  EXPECT_EQ(out.str(), "Exported 45 addresses to all.csv.\n");
  // The note goes to the error stream though the export succeeded with status 0.
  EXPECT_EQ(err.str(),
            "tagsmith: note: add.dta holds 45 addresses, all exported; the label programs use "
            "the first 40\n");
  EXPECT_EQ(read_file("add.dta"), people(all));
}

TEST_F(Guards, ExportOfFortyOneToStandardOutput) {
  std::vector<int> all;
  for (int i = 1; i <= 41; ++i) all.push_back(i);
  // The last record stops after two of its five lines; it still counts, which makes 42 addresses.
  write_file("add.dta", people(all) + "Last\r\nline 2\r\n");  // and a short last record
  ASSERT_EQ(testing_support::tell(book::export_entries(std::string("-")), io), 0) << err.str();
  std::string csv = "line1,line2,line3,line4,line5\r\n";
  for (int i = 1; i <= 41; ++i) csv += "Person" + std::to_string(i) + ",,,,\r\n";
  // The three absent lines come out as empty fields. With \"-\" the standard output holds the CSV
  // alone, without the \"Exported\" sentence, so it can be piped on.
  EXPECT_EQ(out.str(), csv + "Last,line 2,,,\r\n");
  EXPECT_NE(err.str().find("holds 42 addresses, all exported"), std::string::npos) << err.str();
}

}  // namespace
