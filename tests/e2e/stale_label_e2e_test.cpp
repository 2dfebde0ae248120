// A label printed from the address list is the record the list was drawn
// from, all five lines of it, as add.dta still holds it when the number is
// typed: with the list on screen, another program corrects a line, deletes
// an entry, deletes the last; each time nothing is printed, the clerk is
// told and the list comes back from the file; the corrected label then
// prints as corrected.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

const testing_support::Lines kJohn = {"JOHN SMITH", "3 OLD ST", "RIVERTON", "", ""};

::testing::AssertionResult companion(const TempDir& dir, const std::vector<std::string>& args) {
  const testing_support::CommandResult r = testing_support::tagsmith(dir, args);
  if (r.status.code == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tagsmith " << args.front() << ": " << r.err;
}

// The list's first page holds exactly these first lines.
::testing::AssertionResult listed(PtySession& s, const std::vector<std::string>& names) {
  auto shown = testing_support::at_address_list(s);
  if (!shown) return shown;
  for (std::size_t i = 0; i <= names.size(); ++i) {
    const std::string expected =
        i == names.size() ? ""
                          : std::string(16, ' ') + std::to_string(i + 1) + "        " + names[i];
    if (s.row_text(static_cast<int>(i) + 1) != expected) {
      return ::testing::AssertionFailure()
             << "row " << i + 1 << ", expected \"" << expected << "\"\n"
             << s.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult told(PtySession& s, const std::string& what) {
  auto shown = s.wait_screen(10, 16, "Press any key to continue.", 36, 16);
  if (!shown) return shown;
  if (s.row_text(10) != std::string(9, ' ') + what ||
      s.row_text(12) != std::string(9, ' ') +
                            "Another program changed add.dta; the list shows it as it is now.") {
    return ::testing::AssertionFailure() << "expected \"" << what << "\"\n" << s.dump();
  }
  return ::testing::AssertionSuccess();
}

TEST(StaleLabelE2E, TheLabelIsTheFilesRecordWhenTheNumberIsTyped) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("header.dta", "ACME\n1 MAIN ST\n\n\n\n");
  std::string book;
  for (const char* name : {"ANN", "BOB"})
    book += testing_support::record_bytes(testing_support::named_record(name));
  book += testing_support::record_bytes(kJohn) +
          testing_support::record_bytes(testing_support::named_record("DAN"));
  dir.write("add.dta", book);
  SessionOptions options = testing_support::in_folder(dir);
  options.fd4_path = dir.file("label.prn");
  PtySession s(options);
  ASSERT_TRUE(testing_support::at_menu(s));

  // Corrected meanwhile, its first line as it was: not printed unseen;
  // from the list drawn again, printed as corrected.
  s.type("2");
  ASSERT_TRUE(listed(s, {"ANN", "BOB", "JOHN SMITH", "DAN"}));
  ASSERT_TRUE(companion(dir, {"edit", "3", "--line", "2", "45 Oak Avenue"}));
  s.type("3");
  s.enter();
  ASSERT_TRUE(told(s, "Address 3 was changed since it was listed; nothing was printed."));
  EXPECT_FALSE(dir.exists("label.prn") && !dir.read("label.prn").empty());
  s.type(" ");
  ASSERT_TRUE(listed(s, {"ANN", "BOB", "JOHN SMITH", "DAN"}));
  s.type("3");
  s.enter();
  ASSERT_TRUE(testing_support::at_menu(s, std::chrono::seconds(10)));
  const std::string label = dir.read("label.prn");
  EXPECT_NE(label.find("JOHN SMITH"), std::string::npos) << testing_support::escaped(label);
  EXPECT_NE(label.find("45 Oak Avenue"), std::string::npos) << testing_support::escaped(label);
  EXPECT_EQ(label.find("3 OLD ST"), std::string::npos) << testing_support::escaped(label);

  // Deleted meanwhile: the number now names DAN; nothing printed, and the
  // list comes back as the file holds it.
  s.type("2");
  ASSERT_TRUE(listed(s, {"ANN", "BOB", "JOHN SMITH", "DAN"}));
  ASSERT_TRUE(companion(dir, {"delete", "3"}));
  s.type("3");
  s.enter();
  ASSERT_TRUE(told(s, "Address 3 is not the one listed any more; nothing was printed."));
  s.type(" ");
  ASSERT_TRUE(listed(s, {"ANN", "BOB", "DAN"}));
  EXPECT_EQ(dir.read("label.prn"), label);

  // The last one deleted while the list is on screen: no such address now.
  ASSERT_TRUE(companion(dir, {"delete", "3"}));
  s.type("3");
  s.enter();
  ASSERT_TRUE(told(s, "There is no address 3 any more; nothing was printed."));
  s.type(" ");
  ASSERT_TRUE(listed(s, {"ANN", "BOB"}));
  s.type("q");
  s.enter();
  ASSERT_TRUE(testing_support::at_menu(s));
  EXPECT_EQ(dir.read("label.prn"), label);
  EXPECT_TRUE(testing_support::quits_cleanly(s));
}

}  // namespace
