// Addresses and the FROM header through the real program: typed on the entry
// screens, saved in the data files, loaded again on the next start.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::at_menu;
using testing_support::Lines;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::type_lines;

// Each record is five lines, and an empty string is a line left empty. kSecond has its gap in the
// middle, so a reader or writer that closes gaps is found out.
const Lines kHeader = {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""};
const Lines kFirst = {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "OH 45001", ""};
const Lines kSecond = {"MARY JONES", "9 ELM ST", "", "LAKEVIEW", "USA"};

// An empty address file still has record 0 in use: five empty lines.
const std::string kEmptySlot = "\r\n\r\n\r\n\r\n\r\n";
// On disk each of the five lines ends in CR LF, the empty ones too, so a record's place follows
// from counting lines.
const std::string kFirstOnDisk = "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\nOH 45001\r\n\r\n";
const std::string kSecondOnDisk = "MARY JONES\r\n9 ELM ST\r\n\r\nLAKEVIEW\r\nUSA\r\n";
// The header file ends its lines in a bare LF, unlike the address file.
const std::string kHeaderOnDisk = "ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n";

::testing::AssertionResult enter_header(PtySession& s, const Lines& lines) {
  // The caller must be at the main menu, where 1 opens the header screen.
  s.type("1");
  auto note = s.wait_text(10, 22, "Note Line Length Cannot Exceed 40 Charaters");
  if (!note) return note;
  return type_lines(s, lines, 25, "   ");
}

// One record screen up to its question; `count` is what the count line shows.
::testing::AssertionResult enter_record(PtySession& s, const Lines& lines, int count) {
  // The count already includes the record about to be typed: with only record 0 in the file, the
  // first new one is shown as 1.
  auto counted = s.wait_text(10, 23, "Number of Labels in File " + std::to_string(count));
  if (!counted) return counted;
  // Input starts in column 24: the prompt starts in column 10 and is 14 characters long with its
  // two blanks. The header prompt has three blanks, hence 25 there.
  auto typed = type_lines(s, lines, 24, "  ");
  if (!typed) return typed;
  // The question is left unanswered, so the caller can send y, n or a hangup.
  return s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21);
}

TEST(StoreE2E, AddedAddressesAndHeaderAreSavedAndLoadedAgain) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  {
    PtySession s(testing_support::in_folder(dir));
    ASSERT_TRUE(at_menu(s));
    s.type("3");
    ASSERT_TRUE(enter_record(s, kFirst, 1));
    s.type("y");
    ASSERT_TRUE(enter_record(s, kSecond, 2));
    s.type("n");
    ASSERT_TRUE(at_menu(s));
    // Read while the program still runs: both records must be on disk before it quits.
    EXPECT_EQ(dir.read("add.dta"), kEmptySlot + kFirstOnDisk + kSecondOnDisk);

    ASSERT_TRUE(enter_header(s, kHeader));
    ASSERT_TRUE(at_menu(s));
    EXPECT_EQ(dir.read("header.dta"), kHeaderOnDisk);

    ASSERT_TRUE(quits_cleanly(s));
  }
  // Quitting wrote nothing more.
  EXPECT_EQ(dir.read("add.dta"), kEmptySlot + kFirstOnDisk + kSecondOnDisk);
  EXPECT_EQ(dir.read("header.dta"), kHeaderOnDisk);

  // A second process on the same folder, begun after the first has quit, so what it lists can only
  // come from the files.
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.type("2");
  ASSERT_TRUE(s.wait_screen(
      10, 23, "Type P for previous page, M for More, Q to quit, or Number of Address.", 20, 24));
  // The list numbers from 1, so the empty record 0 is entry 1 and the two typed records are
  // entries 2 and 3.
  EXPECT_EQ(s.row_text(1), "                1");
  EXPECT_EQ(s.row_text(2), "                2        JOHN SMITH");
  EXPECT_EQ(s.row_text(3), "                3        MARY JONES");
  EXPECT_EQ(s.row_text(4), "");
  s.type("q");
  // The list takes its answer as a line ended by Enter, while the menu acts on a single key.
  s.enter();
  ASSERT_TRUE(at_menu(s));
  // The loaded total carries on: the next record would be the fourth.
  s.type("a");
  EXPECT_TRUE(s.wait_text(10, 23, "Number of Labels in File 3"));
}

// A hangup on the label entry screen keeps every completed record, whether
// its question was answered or not, and drops the one half typed.
struct HangupCase {
  // Becomes part of the test's name, so only letters, digits and underscores will do.
  const char* name;
  bool answer_and_start_another;
};

class HangupOnLabelScreen : public ::testing::TestWithParam<HangupCase> {};

TEST_P(HangupOnLabelScreen, CompletedRecordIsOnDisk) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.type("3");
  ASSERT_TRUE(enter_record(s, kFirst, 1));
  if (GetParam().answer_and_start_another) {
    s.type("y");
    ASSERT_TRUE(s.wait_text(10, 23, "Number of Labels in File 2"));
    ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1  ", 24, 5));
    s.type("MARY JONES");
    s.enter();
    s.type("9 EL");
    // The cursor at column 28, four past the start of input, shows that the program has taken all
    // of "9 EL". Without this wait the hangup could arrive before the keys.
    ASSERT_TRUE(s.wait_screen(10, 6, "Enter Line 2  9 EL", 28, 6));
  }
  s.signal(SIGHUP);
  // The program must catch the hangup and exit with status 1 itself, which gives it the chance to
  // restore the terminal checked next.
  ASSERT_TRUE(s.exits_with(1));
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(s.termios_restored());
  ASSERT_TRUE(dir.exists("add.dta"));
  // One expectation serves both cases: MARY JONES was entered, but her record was never completed.
  EXPECT_EQ(dir.read("add.dta"), kEmptySlot + kFirstOnDisk);
}

INSTANTIATE_TEST_SUITE_P(Moments, HangupOnLabelScreen,
                         ::testing::Values(HangupCase{"AtTheQuestion", false},
                                           HangupCase{"HalfWayThroughTheNext", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreE2E, HangupOnAHalfEnteredHeaderKeepsTheOldFile) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  const std::string old_header = "OLD\nHEADER\n\n\n\n";
  dir.write("header.dta", old_header);
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.type("1");
  ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1   ", 25, 5));
  s.type("NEW");
  s.enter();
  ASSERT_TRUE(s.wait_screen(10, 6, "Enter Line 2   ", 25, 6));
  s.signal(SIGHUP);
  ASSERT_TRUE(s.exits_with(1));
  EXPECT_EQ(dir.read("header.dta"), old_header);
  // Leaving through the header screen creates no address file either.
  EXPECT_FALSE(dir.exists("add.dta"));
}

}  // namespace
