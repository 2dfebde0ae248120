// Signals, job control and resizing through the real program on a
// pseudo-terminal: every way out gives the terminal back and keeps what was
// completed; a stop or a storm of resizes loses nothing on the screen.

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::at_menu;
using testing_support::every_cell_has;
using testing_support::Lines;
using testing_support::menu_whole;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::terminal_given_back;
using testing_support::Text;
using testing_support::type_lines;
using namespace std::chrono_literals;

// What the directory holds before the program starts: one record (so the
// label screen numbers the next one 1) and a header.
const std::string kOldAddresses = "OLD NAME\r\nOLD STREET\r\n\r\n\r\n\r\n";
// Header lines end in a bare newline, while those of add.dta end in CR LF. Empty lines are written
// too, so a header and a record each have five line ends.
const std::string kOldHeader = "OLD\nHEADER\n\n\n\n";

// What is typed and what must then be on disk are written out separately, so a change to one needs
// the same change to the other. The empty fifth line still leaves its CR LF in the record.
const Lines kRecord = {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "OH 45001", ""};
const std::string kRecordOnDisk = "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\nOH 45001\r\n\r\n";
// Differs from kOldHeader in every line, so a header only partly replaced would show.
const Lines kHeader = {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "OH", "USA"};
const std::string kHeaderOnDisk = "ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\nOH\nUSA\n";

// The tests call this before they make their PtySession, so the program finds these files when it
// starts.
void write_old_files(const TempDir& dir) {
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", kOldAddresses);
  dir.write("header.dta", kOldHeader);
}

// --- A signal that ends the program, wherever it is -------------------------

enum class Place {
  // Each value names a screen and how far the typing has got there; go_to does the typing.
  menu,
  header_first_line,
  header_fifth_half_typed,
  menu_after_header_saved,
  label_at_question,
  label_next_half_typed,
  address_list,
};

// Besides the place, holds the exact contents both files must have once the signal has ended the
// program there.
struct PlaceCase {
  const char* name;
  Place place;
  std::string addresses_after;
  std::string header_after;
};

// The table states when work counts as completed. A header is saved only after its fifth line, so
// one with four lines entered and a fifth begun leaves the old file whole. A label record is saved
// once its fifth line is entered, before the question about another is answered, so it survives at
// the question; a second record half typed leaves no trace.
const std::vector<PlaceCase> kPlaces = {
    {"Menu", Place::menu, kOldAddresses, kOldHeader},
    {"HeaderScreenAtFirstLine", Place::header_first_line, kOldAddresses, kOldHeader},
    {"HeaderScreenFifthLineHalfTyped", Place::header_fifth_half_typed, kOldAddresses, kOldHeader},
    {"MenuAfterAllFiveHeaderLines", Place::menu_after_header_saved, kOldAddresses, kHeaderOnDisk},
    {"LabelScreenAtTheQuestion", Place::label_at_question, kOldAddresses + kRecordOnDisk,
     kOldHeader},
    {"LabelScreenNextRecordHalfTyped", Place::label_next_half_typed, kOldAddresses + kRecordOnDisk,
     kOldHeader},
    {"AddressList", Place::address_list, kOldAddresses, kOldHeader},
};

// The name becomes part of the test's name, where googletest accepts only letters, digits and
// underscores; the same holds for PlaceCase.
struct SignalCase {
  const char* name;
  int sig;
};

const std::vector<SignalCase> kEndingSignals = {
    {"Hangup", SIGHUP}, {"Terminate", SIGTERM}, {"Interrupt", SIGINT}, {"Quit", SIGQUIT}};

::testing::AssertionResult go_to(PtySession& s, Place place) {
  // Each step waits for its screen before the next key is typed, and the first wait that fails is
  // returned as the result, so the caller's message tells how far the program got.
  auto menu = at_menu(s);
  if (!menu) return menu;
  switch (place) {
    case Place::menu: return ::testing::AssertionSuccess();
    case Place::header_first_line:
      s.type("1");
      return s.wait_screen(10, 5, "Enter Line 1   ", 25, 5);
    case Place::header_fifth_half_typed: {
      s.type("1");
      // Types only the first four of the five lines, which leaves the cursor on the fifth.
      auto typed = type_lines(s, kHeader, 25, "   ", 4);
      if (!typed) return typed;
      auto fifth = s.wait_screen(10, 9, "Enter Line 5   ", 25, 9);
      if (!fifth) return fifth;
      // Two letters of USA and no Enter: the cursor moves from column 25 to 27 and the line stays
      // unfinished.
      s.type("US");
      return s.wait_screen(10, 9, "Enter Line 5   US", 27, 9);
    }
    case Place::menu_after_header_saved: {
      s.type("1");
      auto typed = type_lines(s, kHeader, 25, "   ");
      if (!typed) return typed;
      return at_menu(s);
    }
    // Both places share the whole first record and part only once the question is on the screen.
    case Place::label_at_question:
    case Place::label_next_half_typed: {
      s.type("3");
      auto counted = s.wait_text(10, 23, "Number of Labels in File 1");
      if (!counted) return counted;
      auto typed = type_lines(s, kRecord, 24, "  ");
      if (!typed) return typed;
      auto asked = s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21);
      // Returns either a failed wait or, for label_at_question, the success that means the program
      // has arrived.
      if (!asked || place == Place::label_at_question) return asked;
      s.type("y");
      // The count going from 1 to 2 shows that the program has moved on to a new record.
      auto next = s.wait_text(10, 23, "Number of Labels in File 2");
      if (!next) return next;
      // Enters only the first line of the second record; the text typed below leaves its second
      // line half done.
      auto second = type_lines(s, {"MARY JONES", "", "", "", ""}, 24, "  ", 1);
      if (!second) return second;
      auto line2 = s.wait_screen(10, 6, "Enter Line 2  ", 24, 6);
      if (!line2) return line2;
      s.type("9 EL");
      return s.wait_screen(10, 6, "Enter Line 2  9 EL", 28, 6);
    }
    case Place::address_list:
      s.type("2");
      return s.wait_screen(
          10, 23, "Type P for previous page, M for More, Q to quit, or Number of Address.", 20, 24);
  }
  // Reached only with a value outside the enum. The switch has no default, so compilers can warn
  // when a new place is not handled.
  return ::testing::AssertionFailure() << "unknown place";
}

// googletest finds these by argument type, so they must stay in the namespace of the structs.
// Without them a failure would show the parameters as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingSignal : public ::testing::TestWithParam<std::tuple<SignalCase, PlaceCase>> {};

// All four signals must end in an ordinary exit with status 1, not in death by the signal, since
// the program has to restore the terminal first.
TEST_P(EndingSignal, TerminalRestoredCompletedWorkKeptStatusOne) {
  const auto& [signal_case, place] = GetParam();
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(go_to(s, place.place));
  s.signal(signal_case.sig);
  // Asserted before the files are read: while the program still runs, they could yet change.
  ASSERT_TRUE(s.exits_with(1));
  EXPECT_TRUE(terminal_given_back(s));
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(place.addresses_after));
  EXPECT_EQ(testing_support::escaped(dir.read("header.dta")),
            testing_support::escaped(place.header_after));
}

// Four signals at seven places make 28 tests, with names such as Hangup_Menu.
INSTANTIATE_TEST_SUITE_P(Everywhere, EndingSignal,
                         ::testing::Combine(::testing::ValuesIn(kEndingSignals),
                                            ::testing::ValuesIn(kPlaces)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- Stop and continue -------------------------------------------------------

// The label screen with "HALF TYP" typed on its first line, and where the
// cursor then stands.
::testing::AssertionResult label_screen_with_typed_text(PtySession& s) {
  // Must start from the menu. The prompt ends at column 24, and eight typed characters bring the
  // cursor to 32.
  s.type("3");
  auto line1 = s.wait_screen(10, 5, "Enter Line 1  ", 24, 5);
  if (!line1) return line1;
  s.type("HALF TYP");
  return s.wait_screen(10, 5, "Enter Line 1  HALF TYP", 32, 5);
}

::testing::AssertionResult label_screen_whole(const PtySession& s) {
  // Looks at the screen once and does not wait, so callers first wait for the typed text and the
  // cursor.
  const std::vector<Text> texts = {
      {10, 5, "Enter Line 1  HALF TYP"},
      {10, 22, "Note Line Length Cannot Exceed 40 Charaters"},
      {10, 23, "Number of Labels in File 1"},
  };
  for (const Text& t : texts) {
    const std::string shown = s.text(t.column, t.row, static_cast<int>(std::string(t.text).size()));
    if (shown != t.text) {
      return ::testing::AssertionFailure()
             << "expected \"" << t.text << "\" at column " << t.column << " row " << t.row << "\n"
             << s.dump();
    }
  }
  for (int row : {1, 2, 3, 4, 6, 7, 8, 9, 10, 20, 21, 24, 25}) {
    if (!s.row_text(row).empty()) {
      return ::testing::AssertionFailure() << "row " << row << " should be blank\n" << s.dump();
    }
  }
  if (s.cursor() != std::pair{32, 5}) {
    return ::testing::AssertionFailure() << "cursor not after the typed text\n" << s.dump();
  }
  return every_cell_has(s, 0x1F);
}

// Finishes the label screen's record from "HALF TYP" and leaves by the menu.
void finish_record_and_check(PtySession& s, const TempDir& dir) {
  // One more letter completes the word. The record on disk then proves that the program still held
  // the typed text, and had not merely redrawn it.
  s.type("E");
  s.enter();
  const Lines rest = {"1 ROAD", "", "", "", ""};
  for (int k = 2; k <= 5; ++k) {
    ASSERT_TRUE(s.wait_screen(10, 4 + k, "Enter Line " + std::to_string(k) + "  ", 24, 4 + k));
    s.type(rest[static_cast<std::size_t>(k - 2)]);
    s.enter();
  }
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  // The new record must follow the old one exactly once, with its three empty lines kept.
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(kOldAddresses + "HALF TYPE\r\n1 ROAD\r\n\r\n\r\n\r\n"));
  EXPECT_TRUE(quits_cleanly(s));
}

TEST(StopAndContinueE2E, MenuComesBackWholeAndTakesKeys) {
  TempDir dir;
  write_old_files(dir);
  SessionOptions options = testing_support::in_folder(dir);
  // Set in the two tests that stop the program; the others leave it at its default.
  options.job_control = true;
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  s.signal(SIGTSTP);
  // The program gives the terminal back on its way to stopping, so the checks below must wait
  // until it has stopped.
  ASSERT_TRUE(s.wait_stopped());
  // Stopped, the user's shell has its terminal back.
  EXPECT_FALSE(s.alt_screen()) << s.dump();
  EXPECT_TRUE(s.termios_restored());
  s.signal(SIGCONT);
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(menu_whole(s));
  EXPECT_TRUE(every_cell_has(s, 0x1F));
  EXPECT_TRUE(quits_cleanly(s));
  // Stopping and continuing must not write anything to either file.
  EXPECT_EQ(dir.read("add.dta"), kOldAddresses);
  EXPECT_EQ(dir.read("header.dta"), kOldHeader);
}

TEST(StopAndContinueE2E, TypedTextOnTheLabelScreenComesBack) {
  TempDir dir;
  write_old_files(dir);
  SessionOptions options = testing_support::in_folder(dir);
  options.job_control = true;
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(label_screen_with_typed_text(s));
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  s.signal(SIGCONT);
  // No key is typed after SIGCONT, so the program has to bring back the text and the cursor by
  // itself.
  ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1  HALF TYP", 32, 5));
  EXPECT_TRUE(label_screen_whole(s));
  finish_record_and_check(s, dir);
}

// --- A storm of resizes ------------------------------------------------------

// 100 sizes from a fixed seed, about a third of them too small, the last
// 80 x 25; sent without waiting for the program to catch up.
void resize_storm(PtySession& s) {
  // Fixed, so a failure replays.
  std::mt19937 random(20240601);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  // Both ranges reach below and above 80 x 25, so the storm crosses that size in both directions.
  std::uniform_int_distribution<int> columns(20, 200);
  std::uniform_int_distribution<int> rows(5, 70);
  for (int i = 0; i < 99; ++i) {
    s.resize(columns(random), rows(random));
    // Read now and then so the program never blocks on a full terminal.
    if (i % 10 == 9) s.wait_until([] { return true; }, "output", 1s, 1ms);
  }
  // The later checks use fixed columns and rows, which are right only at this size.
  s.resize(80, 25);
}

TEST(ResizeStormE2E, MenuWholeAndCorrectAfterwardsAndKeysWork) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  resize_storm(s);
  // The program may still be drawing for earlier sizes, so the test waits until the title and the
  // cursor are both in place before it judges the whole screen.
  ASSERT_TRUE(s.wait_until(
      [&] {
        return s.text(28, 3, 8) == "Tagsmith" && s.cursor() == std::pair{39, 18};
      },
      "the menu after the storm", 10s, 150ms));
  EXPECT_TRUE(menu_whole(s));
  EXPECT_TRUE(every_cell_has(s, 0x1F));
  EXPECT_TRUE(quits_cleanly(s));
}

TEST(ResizeStormE2E, TypedTextOnTheLabelScreenSurvives) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(label_screen_with_typed_text(s));
  resize_storm(s);
  ASSERT_TRUE(s.wait_until(
      [&] {
        // 22 is the prompt's 14 characters plus the 8 typed; starting at column 10, that puts the
        // cursor at 32.
        return s.text(10, 5, 22) == "Enter Line 1  HALF TYP" && s.cursor() == std::pair{32, 5};
      },
      "the label screen after the storm", 10s, 150ms));
  EXPECT_TRUE(label_screen_whole(s));
  // Goes on typing in the same record, so a letter lost or doubled by the storm would show up in
  // add.dta.
  finish_record_and_check(s, dir);
}

}  // namespace
