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
  c.args = {"-c", std::string("{ echo line1,line2,line3,line4,line5; yes A,B,C,D,E; } | ") +
                      TAGSMITH_PATH + " import -"};
  c.cwd = dir.path();
  const CommandResult r = run_command(c, std::chrono::seconds(10));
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

  const CommandResult two =
      tagsmith(dir, {"delete", "--if-line1", "Person4", "3", "4", "--if-line1", "Person5"});
  EXPECT_EQ(two.status.code, 0) << two.err;
  EXPECT_EQ(two.out,
            "Deleted entry 3: Person4\nDeleted entry 4: Person5\nNo other entry has moved.\n");
  EXPECT_EQ(dir.read("add.dta"), people(1, 2));
}

TEST(BookGuards, EditIfLine1) {
  TempDir dir;
  dir.write("add.dta", people(1, 2));
  const CommandResult r =
      tagsmith(dir, {"edit", "2", "--line", "2", "1 HIGH ST", "--if-line1", "Person1"});
  EXPECT_EQ(r.status.code, 1);
  EXPECT_EQ(r.err, "tagsmith: entry 2 is Person2, not Person1; nothing was changed\n");
  EXPECT_EQ(dir.read("add.dta"), people(1, 2));
}

TEST(BookGuards, ExportOfFortyFiveRecords) {
  TempDir dir;
  dir.write("add.dta", people(1, 45));
  std::string csv = "line1,line2,line3,line4,line5\r\n";
  for (int i = 1; i <= 45; ++i) csv += "Person" + std::to_string(i) + ",,,,\r\n";
  const CommandResult file = tagsmith(dir, {"export", "-o", "all.csv"});
  EXPECT_EQ(file.status.code, 0) << file.err;
  EXPECT_EQ(file.out, "Exported 45 addresses to all.csv.\n");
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
