// The real tagsmith on an address book another program changed: a script's
// delete with --if-line1 never takes the wrong address; export writes every
// record, also past 40.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::TempDir;

// Joins the records Person<first> to Person<last> in order, leaving out the one numbered skip; the
// default 0 leaves out none, since callers start at 1 or above. people(1, 5, 3) holds Person1,
// Person2, Person4 and Person5, so entry 3 is Person4.
std::string people(int first, int last, int skip = 0) {
  std::string bytes;
  for (int i = first; i <= last; ++i) {
    if (i != skip)
      bytes += testing_support::record_bytes(
          testing_support::named_record("Person" + std::to_string(i)));
  }
  return bytes;
}

using testing_support::tagsmith;

// An import from a pipe that never ends (yes) stops reading once it is past
// the room of the address list, and says so; nothing is imported.
TEST(BookGuards, ImportOfAnEndlessStreamStopsPastTheRoom) {
  TempDir dir;
  dir.write("add.dta", people(1, 5, 0));
  Command c;
  c.program = "/bin/sh";
  // The heading line is row 1 and five of the 40 places are taken, so rows 2 to 36 are the 35
  // addresses that still fit and row 37 is the first one too many. A shell pipeline ends with the
  // status of its last command, so the code checked below is tagsmith's.
  c.args = {"-c", std::string("{ echo line1,line2,line3,line4,line5; yes A,B,C,D,E; } | ") +
                      TAGSMITH_PATH + " import -"};
  c.cwd = dir.path();
  const CommandResult r = run_command(c, std::chrono::seconds(10));
  // Asserted before the code is looked at: yes never closes the pipe, so a reader that waits for
  // the end of its input would still be running when the ten seconds are up.
  ASSERT_TRUE(r.status.exited) << "still reading: " << r.err;
  EXPECT_EQ(r.status.code, 1) << r.err;
  EXPECT_NE(r.err.find("row 37: past the room for 35 more addresses (40 at most); nothing can be "
                       "imported, so the input was read no further"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("add.dta"), people(1, 5, 0));
}

// The script listed Person3 at 3; the clerk deleted Person3 before the
// script's delete ran.
TEST(BookGuards, DeleteIfLine1AfterAnotherProgramDeletedTheEntry) {
  TempDir dir;
  dir.write("add.dta", people(1, 5, 3));
  const CommandResult r = tagsmith(dir, {"delete", "3", "--if-line1", "Person3"});
  EXPECT_EQ(r.status.code, 1);
  EXPECT_EQ(r.err, "tagsmith: entry 3 is Person4, not Person3; nothing was deleted\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.read("add.dta"), people(1, 5, 3));

  // Both numbers are those of the book before the run: 3 is Person4 and 4 is Person5, though
  // deleting 3 first would leave no entry 4. The guards pair with the numbers in the order given,
  // wherever they stand among the arguments. Both entries are the last ones, so no other number
  // shifts.
  const CommandResult two =
      tagsmith(dir, {"delete", "--if-line1", "Person4", "3", "4", "--if-line1", "Person5"});
  EXPECT_EQ(two.status.code, 0) << two.err;
  EXPECT_EQ(two.out,
            "Deleted entry 3: Person4\nDeleted entry 4: Person5\nNo other entry has moved.\n");
  EXPECT_EQ(dir.read("add.dta"), people(1, 2));
}

// The same guard on edit: a first line that does not match gives status 1 and leaves the file byte
// for byte as it was.
TEST(BookGuards, EditIfLine1) {
  TempDir dir;
  dir.write("add.dta", people(1, 2));
  const CommandResult r =
      tagsmith(dir, {"edit", "2", "--line", "2", "1 HIGH ST", "--if-line1", "Person1"});
  EXPECT_EQ(r.status.code, 1);
  EXPECT_EQ(r.err, "tagsmith: entry 2 is Person2, not Person1; nothing was changed\n");
  EXPECT_EQ(dir.read("add.dta"), people(1, 2));
}

// The guard of entry n as `tagsmith list --csv` prints it (its last column).
std::string guard_of(const TempDir& dir, int n) {
  const CommandResult list = tagsmith(dir, {"list", "--csv"});
  std::size_t at = 0;
  // Row 0 is the heading and row n is entry n, so the loop passes n + 1 line ends and leaves at
  // just behind entry n's own. n must be an entry of the book, since a line end that is not found
  // is not checked for.
  for (int row = 0; row <= n; ++row) at = list.out.find("\r\n", at) + 2;
  // Entry n's line end starts at at - 2, so the search backward from at - 3 finds the one before
  // it. With "h\r\na,b\r\n" and n = 1, at is 8, end is 1, and the line is the 3 bytes from 3,
  // "a,b".
  const std::size_t end = list.out.rfind("\r\n", at - 3);
  const std::string line = list.out.substr(end + 2, at - 2 - end - 2);
  // Cut at the last comma, as the address fields before it bring commas of their own.
  return line.substr(line.rfind(',') + 1);
}

std::string record_of(const testing_support::Lines& lines) {
  return testing_support::record_bytes(lines);
}

// A script's delete, retried as scripts retry: the second run finds no
// entry of that guard and deletes nothing, whether the next entry has the
// same first line or is the same address twice over.
TEST(BookGuards, ARetriedGuardedDeleteDeletesNothingTheSecondTime) {
  struct Case {
    const char* name;
    // Entries 2 and 3 of a book of four. Once second is deleted, third takes its number, so a
    // retried delete 2 points at third.
    testing_support::Lines second;
    testing_support::Lines third;
    std::string told;  // entry 2's lines, as the refusal gives them
  };
  const testing_support::Lines acme_main = {"ACME Corp", "1 Main St", "Springfield", "", ""};
  const testing_support::Lines acme_elm = {"ACME Corp", "99 Elm Rd", "Springfield", "", ""};
  // The first case fails if the guard covers only the first line. The second fails if it covers
  // only the address's own text, for then the twin that moves up to entry 2 would match and be
  // deleted as well.
  for (const Case& c :
       {Case{"same first line", acme_main, acme_elm, "ACME Corp, 99 Elm Rd, Springfield"},
        Case{"the same address twice", acme_main, acme_main,
             "ACME Corp, 1 Main St, Springfield"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string first = record_of(testing_support::named_record("Person1"));
    const std::string last = record_of(testing_support::named_record("Person4"));
    std::string book = first;
    book += record_of(c.second);
    book += record_of(c.third);
    book += last;
    dir.write("add.dta", book);
    // Read once, before any delete, and used for both runs, as a retrying script would do; reading
    // it again would give the guard of the entry that moved up.
    const std::string guard = guard_of(dir, 2);
    ASSERT_EQ(guard.size(), 8u) << guard;
    const CommandResult once = tagsmith(dir, {"delete", "2", "--if-entry", guard});
    EXPECT_EQ(once.status.code, 0) << once.err;
    EXPECT_EQ(once.out, "Deleted entry 2: ACME Corp\nEntries 3 to 4 are now 2 to 3.\n");
    std::string after = first;
    after += record_of(c.third);
    after += last;
    EXPECT_EQ(dir.read("add.dta"), after);

    // The very same command again: number 2 exists, but it now stands for the former entry 3, so
    // only the guard can stop the delete.
    const CommandResult again = tagsmith(dir, {"delete", "2", "--if-entry", guard});
    EXPECT_EQ(again.status.code, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "tagsmith: entry 2 is not the one --if-entry " + guard +
                             " names (no entry is that one now); entry 2 holds " + c.told +
                             "; nothing was deleted\n");
    EXPECT_EQ(dir.read("add.dta"), after);
  }
}

// Deleting entry 1 moves Person3 from 3 to 2, and the guard taken before the move still finds it
// there. A number past the end, here 3 of 2, is refused as such before the guard comes into it; a
// wrong number within the book is answered with the entry's new place.
TEST(BookGuards, AGuardedEditActsOnceAndNamesWhereTheEntryWent) {
  TempDir dir;
  dir.write("add.dta", people(1, 3));
  const std::string guard = guard_of(dir, 3);
  const CommandResult moved = tagsmith(dir, {"delete", "1"});
  ASSERT_EQ(moved.status.code, 0) << moved.err;
  const CommandResult wrong =
      tagsmith(dir, {"edit", "3", "--line", "2", "1 HIGH ST", "--if-entry", guard});
  EXPECT_EQ(wrong.status.code, 1);
  EXPECT_EQ(wrong.err,
            "tagsmith: there is no entry 3; the entries are 1 to 2; nothing was changed\n");
  const CommandResult other =
      tagsmith(dir, {"edit", "1", "--line", "2", "1 HIGH ST", "--if-entry", guard});
  EXPECT_EQ(other.status.code, 1);
  EXPECT_EQ(other.err, "tagsmith: entry 1 is not the one --if-entry " + guard +
                           " names (it is entry 2 now); entry 1 holds Person2; nothing was "
                           "changed\n");
  const CommandResult right =
      tagsmith(dir, {"edit", "2", "--line", "2", "1 HIGH ST", "--if-entry", guard});
  EXPECT_EQ(right.status.code, 0) << right.err;
  EXPECT_EQ(right.out, "Entry 2, line 2 is now: 1 HIGH ST\n");
  // The first edit changed the entry's text, and its guard with it, so the old guard fits nothing
  // now, even though this edit would write the same line again.
  const CommandResult retried =
      tagsmith(dir, {"edit", "2", "--line", "2", "1 HIGH ST", "--if-entry", guard});
  EXPECT_EQ(retried.status.code, 1);
  EXPECT_EQ(retried.err, "tagsmith: entry 2 is not the one --if-entry " + guard +
                             " names (no entry is that one now); entry 2 holds Person3, 1 HIGH "
                             "ST; nothing was changed\n");
  EXPECT_EQ(dir.read("add.dta"), people(2, 2) + record_of({"Person3", "1 HIGH ST", "", "", ""}));
}

TEST(BookGuards, AGuardIsEightHexDigits) {
  TempDir dir;
  dir.write("add.dta", people(1, 2));
  // A word, five digits, nine digits, then two of the right length: one with an x in it and one of
  // letters beyond f. Each is a usage error, status 2, where a well-formed guard that does not
  // match gives 1.
  for (const char* bad : {"Person1", "12345", "123456789", "0x123456", "ghijklmn"}) {
    SCOPED_TRACE(bad);
    const CommandResult r = tagsmith(dir, {"delete", "1", "--if-entry", bad});
    EXPECT_EQ(r.status.code, 2);
    EXPECT_NE(r.err.find("--if-entry takes the 8 hex digits that tagsmith list shows for the "
                         "entry, not " +
                         std::string(bad)),
              std::string::npos)
        << r.err;
    EXPECT_EQ(dir.read("add.dta"), people(1, 2));
  }
}

TEST(BookGuards, ExportOfFortyFiveRecords) {
  TempDir dir;
  dir.write("add.dta", people(1, 45));
  std::string csv = "line1,line2,line3,line4,line5\r\n";
  for (int i = 1; i <= 45; ++i) csv += "Person" + std::to_string(i) + ",,,,\r\n";
  const CommandResult file = tagsmith(dir, {"export", "-o", "all.csv"});
  EXPECT_EQ(file.status.code, 0) << file.err;
  EXPECT_EQ(file.out, "Exported 45 addresses to all.csv.\n");
  // The note goes to standard error, with status 0, so it cannot get into the CSV when the export
  // goes to standard output, as in the second run.
  EXPECT_EQ(file.err,
            "tagsmith: note: add.dta holds 45 addresses, all exported; the label programs use "
            "the first 40\n");
  EXPECT_EQ(dir.read("all.csv"), csv);
  const CommandResult out = tagsmith(dir, {"export"});
  EXPECT_EQ(out.status.code, 0) << out.err;
  EXPECT_EQ(out.out, csv);
  EXPECT_EQ(dir.read("add.dta"), people(1, 45));
}

}  // namespace
