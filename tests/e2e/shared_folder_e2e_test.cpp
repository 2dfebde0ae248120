// Two programs in one folder, as two clerks on a shared folder: whatever
// order they add in, every record of both is on disk, and each program's
// list and entry screen number the records as the file does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::add_one;
using testing_support::Lines;
using testing_support::named_record;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

// The address list's first page shows exactly these first lines.
::testing::AssertionResult lists(PtySession& s, const std::vector<std::string>& names) {
  s.type("2");
  auto shown = testing_support::at_address_list(s);
  if (!shown) return shown;
  for (std::size_t i = 0; i <= names.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const std::string expected = i == names.size()
                                     ? ""
                                     : std::string(16, ' ') + std::to_string(i + 1) +
                                           (names[i].empty() ? "" : std::string(8, ' ') + names[i]);
    if (s.row_text(row) != expected) {
      return ::testing::AssertionFailure() << "row " << row << " is \"" << s.row_text(row)
                                           << "\", expected \"" << expected << "\"\n"
                                           << s.dump();
    }
  }
  s.type("q");
  s.enter();
  return testing_support::at_menu(s);
}

std::string file_of(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) bytes += testing_support::record_bytes(named_record(name));
  return bytes;
}

TEST(SharedFolderE2E, TwoProgramsTakingTurnsKeepEveryRecord) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession a(testing_support::in_folder(dir));
  PtySession b(testing_support::in_folder(dir));
  ASSERT_TRUE(testing_support::at_menu(a));
  ASSERT_TRUE(testing_support::at_menu(b));
  std::vector<std::string> names = {""};  // an empty file has record 0 in use
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each starts from the file as the other left it.
    ASSERT_TRUE(add_one(a, "A" + std::to_string(round), static_cast<int>(names.size())));
    names.push_back("A" + std::to_string(round));
    ASSERT_TRUE(add_one(b, "B" + std::to_string(round), static_cast<int>(names.size())));
    names.push_back("B" + std::to_string(round));
  }
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(file_of(names)));
  EXPECT_TRUE(lists(a, names));
  EXPECT_TRUE(lists(b, names));
  EXPECT_TRUE(testing_support::quits_cleanly(a));
  EXPECT_TRUE(testing_support::quits_cleanly(b));
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(file_of(names)));
}

TEST(SharedFolderE2E, AddingWhileTheOtherIsInTheListOrOnTheEntryScreen) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", file_of({"OLD"}));
  PtySession a(testing_support::in_folder(dir));
  PtySession b(testing_support::in_folder(dir));
  ASSERT_TRUE(testing_support::at_menu(a));
  ASSERT_TRUE(testing_support::at_menu(b));

  // A is in the list while B adds: A's next list shows B's record.
  a.type("2");
  ASSERT_TRUE(testing_support::at_address_list(a));
  ASSERT_TRUE(add_one(b, "B0", 1));
  a.type("q");
  a.enter();
  ASSERT_TRUE(testing_support::at_menu(a));
  ASSERT_TRUE(lists(a, {"OLD", "B0"}));

  // A is typing a record, on a screen that numbered it 2, while B adds
  // one: A's record goes after B's, and A's next screen counts on from there.
  a.type("3");
  ASSERT_TRUE(a.wait_text(10, 23, "Number of Labels in File 2"));
  ASSERT_TRUE(testing_support::type_lines(a, named_record("A0"), 24, "  ", 3));
  ASSERT_TRUE(add_one(b, "B1", 2));
  for (const int row : {8, 9}) {
    ASSERT_TRUE(a.wait_screen(10, row, "Enter Line " + std::to_string(row - 4) + "  ", 24, row));
    a.enter();
  }
  ASSERT_TRUE(a.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(file_of({"OLD", "B0", "B1", "A0"})));
  a.type("y");
  ASSERT_TRUE(a.wait_text(10, 23, "Number of Labels in File 4"));
  ASSERT_TRUE(testing_support::type_lines(a, named_record("A1"), 24, "  "));
  ASSERT_TRUE(a.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  a.type("n");
  ASSERT_TRUE(testing_support::at_menu(a));

  const std::vector<std::string> all = {"OLD", "B0", "B1", "A0", "A1"};
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")), testing_support::escaped(file_of(all)));
  EXPECT_TRUE(lists(a, all));
  EXPECT_TRUE(lists(b, all));
  EXPECT_TRUE(testing_support::quits_cleanly(a));
  EXPECT_TRUE(testing_support::quits_cleanly(b));
}

}  // namespace
