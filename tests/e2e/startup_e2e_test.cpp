// Start-up, main menu, the ways out and the config program, through the real
// programs on a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::at_menu;
using testing_support::at_quit_question;
using testing_support::every_cell_has;
using testing_support::menu_whole;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::terminal_given_back;

// --- The menu and its colours ---------------------------------------------

struct ColourCase {
  const char* name;
  const char* term;
  const char* config;
  int attribute;
};

class MenuColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(MenuColours, MenuAtItsPlacesInTheConfiguredColours) {
  const ColourCase& c = GetParam();
  TempDir dir;
  dir.write("tagsmt.cfg", c.config);
  PtySession s(testing_support::in_folder(dir, {.term = c.term}));
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(menu_whole(s));
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(every_cell_has(s, c.attribute));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, MenuColours,
    ::testing::Values(ColourCase{"Colour256", "xterm-256color", "C\n", 0x1F},
                      ColourCase{"Colour8", "xterm", "C\n", 0x1F},
                      ColourCase{"Mono256", "xterm-256color", "M\n", 0x0F},
                      ColourCase{"Mono8", "xterm", "M\n", 0x0F},
                      ColourCase{"LowerCaseC", "xterm-256color", "c\n", 0x0F},
                      ColourCase{"CarriageReturnPassedOver", "xterm", "\rC\n", 0x1F},
                      ColourCase{"LineFeedFirst", "xterm-256color", "\r\nC\n", 0x0F},
                      ColourCase{"EmptyFile", "xterm-256color", "", 0x0F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuE2E, SingleLineProgramShowsTheSameMenu) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir, {.program = TAGSMT3_PATH}));
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(menu_whole(s));
  EXPECT_TRUE(every_cell_has(s, 0x1F));
}

// --- Configuration missing -------------------------------------------------

TEST(ConfigMessageE2E, MessageKeyStatusZeroAndTextLeftOnTheMainScreen) {
  const std::vector<std::string> lines = {
      "Config needs to be run to configure the Program for your system.",
      "Type \"config\" at the prompt followed by the enter key.",
      "Press any key to continue",
  };
  TempDir dir;
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(s.wait_screen(1, 5, lines[2], 26, 5));
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(2), "");
  EXPECT_EQ(s.row_text(3), lines[0]);
  EXPECT_EQ(s.row_text(4), lines[1]);
  s.type("x");
  ASSERT_TRUE(s.exits_with(0));
  EXPECT_TRUE(terminal_given_back(s));
  // The three sentences stay readable in the user's terminal, one under the other.
  int first = 0;
  for (int row = 1; row <= 23 && first == 0; ++row) {
    if (s.row_text(row) == lines[0]) first = row;
  }
  ASSERT_NE(first, 0) << "message gone from the main screen\n" << s.dump();
  EXPECT_EQ(s.row_text(first + 1), lines[1]) << s.dump();
  EXPECT_EQ(s.row_text(first + 2), lines[2]) << s.dump();
  // It ended before touching any data file.
  EXPECT_FALSE(dir.exists("add.dta"));
  EXPECT_FALSE(dir.exists("header.dta"));
}

// Where the programs are installed the setup program is tagsmith-config,
// and the message names it so; beside the build's config it stays "config".
TEST(ConfigMessageE2E, NamesTheSetupProgramAsInstalledBesideIt) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("bin"));
  fs::create_directories(dir.file("labels"));
  fs::copy_file(TAGSMT32_PATH, dir.file("bin/tagsmt32"));
  fs::copy_file(CONFIG_PATH, dir.file("bin/tagsmith-config"));
  SessionOptions options = testing_support::in_folder(dir, {.program = dir.file("bin/tagsmt32")});
  options.cwd = dir.file("labels");
  PtySession s(options);
  ASSERT_TRUE(s.wait_screen(1, 5, "Press any key to continue", 26, 5));
  EXPECT_EQ(s.row_text(4), "Type \"tagsmith-config\" at the prompt followed by the enter key.");
  s.type("x");
  ASSERT_TRUE(s.exits_with(0));
  EXPECT_FALSE(dir.exists("labels/tagsmt.cfg"));
}

// --- Quit and the two-byte keys --------------------------------------------

TEST(QuitE2E, ConfirmedQuitExitsZeroAndGivesTheTerminalBack) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(quits_cleanly(s));
  // Quit writes nothing.
  EXPECT_FALSE(dir.exists("add.dta"));
  EXPECT_FALSE(dir.exists("header.dta"));
}

TEST(QuitE2E, AnyOtherAnswerLeadsBackToTheMenu) {
  TempDir dir;
  dir.write("tagsmt.cfg", "M\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  for (const char* answer : {"n", "\r", "q"}) {
    s.type("q");
    ASSERT_TRUE(at_quit_question(s));
    s.type(answer);
    ASSERT_TRUE(at_menu(s)) << "answer " << testing_support::escaped(answer);
    EXPECT_TRUE(menu_whole(s));
  }
  s.type("Q");
  ASSERT_TRUE(at_quit_question(s));
  s.type("Y");
  EXPECT_TRUE(s.exits_with(0));
}

TEST(TwoByteKeysE2E, ArrowAtTheMenuIsSpentOnTheInvalidScreen) {
  for (const char* term : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    PtySession s(testing_support::in_folder(dir, {.term = term}));
    ASSERT_TRUE(at_menu(s));
    s.key(VTERM_KEY_LEFT);
    // Its first byte is the invalid choice, its second byte the key that
    // screen waits for: the menu is back and waiting, not the invalid screen.
    ASSERT_TRUE(at_menu(s));
    EXPECT_TRUE(menu_whole(s));
    // And the menu takes the next key as a choice.
    EXPECT_TRUE(quits_cleanly(s));
  }
}

TEST(MenuE2E, InvalidChoiceScreenWaitsForAKey) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.type("7");
  ASSERT_TRUE(s.wait_screen(25, 5, "Invalid selection Try again.", 53, 5));
  s.type("x");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(menu_whole(s));
}

TEST(TwoByteKeysE2E, PageDownAtTheQuitQuestionBringsTheQuestionBack) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.type("5");
  ASSERT_TRUE(at_quit_question(s));
  s.key(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(at_quit_question(s));
  // It is the question, not the menu: "y" now ends the program.
  s.type("y");
  ASSERT_TRUE(s.exits_with(0));
  EXPECT_TRUE(terminal_given_back(s));
}

// --- Size -------------------------------------------------------------------

// The display asks the terminal its size (TIOCGWINSZ) for each frame, so a
// SIGWINCH shows the notice at once and the full size brings the menu back.
TEST(ResizeE2E, SmallTerminalShowsTheNoticeAndTheMenuComesBackWhole) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.resize(60, 20);
  ASSERT_TRUE(s.wait_until(
      [&] { return s.row_text(1).starts_with("Please make this terminal at least 80 x 25"); },
      "the size notice"));
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(s.row_text(row), "") << "row " << row;
  s.resize(80, 25);
  ASSERT_TRUE(s.wait_until(
      [&] {
        return s.text(28, 3, 8) == "Tagsmith" && s.cursor() == std::pair{39, 18};
      },
      "the menu after growing back"));
  EXPECT_TRUE(menu_whole(s));
  EXPECT_TRUE(every_cell_has(s, 0x1F));
  // Still working.
  EXPECT_TRUE(quits_cleanly(s));
}

// --- Other ways out --------------------------------------------------------

class SignalEnd : public ::testing::TestWithParam<int> {};

TEST_P(SignalEnd, EndsWithStatusOneAndTheTerminalRestored) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.signal(GetParam());
  ASSERT_TRUE(s.exits_with(1));
  EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                         [](const auto& info) {
                           switch (info.param) {
                             case SIGHUP: return std::string("Hangup");
                             case SIGTERM: return std::string("Terminate");
                             case SIGINT: return std::string("Interrupt");
                             default: return std::string("Quit");
                           }
                         });

TEST(EndOfInputE2E, ClosedTerminalEndsWithStatusOne) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  s.close_master();
  EXPECT_TRUE(s.exits_with(1));
}

// Bytes that make no key are dropped; they are not an end of input, however
// many come one after another.
TEST(StrayBytesE2E, DroppedAndTheProgramGoesOn) {
  struct Case {
    const char* lang;
    std::string bytes;  // sent alone, one write each
  };
  const Case cases[] = {
      {"C.UTF-8", "\xE1"},  // a lone lead byte: an 8-bit Meta key
      {"C.UTF-8", "\xA9"},  // a lone continuation byte
      {"C", "\xC3\xA9"},    // a UTF-8 character in the C locale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + testing_support::escaped(c.bytes));
    TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    SessionOptions options = testing_support::in_folder(dir);
    options.lang = c.lang;
    PtySession s(options);
    ASSERT_TRUE(at_menu(s));
    // Each send apart from the next, so that each is a wake-up of its own.
    for (int i = 0; i < 20; ++i) {
      s.send_raw(c.bytes);
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // Still taking keys: a choice gets its screen, a key brings the menu back.
    s.type("x");
    ASSERT_TRUE(s.wait_text(25, 5, "Invalid selection Try again.")) << s.dump();
    s.type("k");
    ASSERT_TRUE(at_menu(s));
    EXPECT_TRUE(menu_whole(s));
    EXPECT_TRUE(quits_cleanly(s));
  }
}

// A bell byte shown on the screen rings the terminal's bell.
TEST(BellE2E, ControlGEchoedAtTheMenuRings) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  const std::size_t before = s.transcript().size();
  s.send_raw("\x07");
  ASSERT_TRUE(s.wait_text(25, 5, "Invalid selection Try again."));
  EXPECT_NE(s.transcript().find('\a', before), std::string::npos) << "no BEL sent";
  s.type("k");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
}

// On a terminal without an alternate screen the last screen stays: it must
// be the final clear, not the Quit question.
TEST(QuitE2E, FinalClearIsShownOnATerminalWithoutAlternateScreen) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  PtySession s(testing_support::in_folder(dir, {.term = "linux"}));
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(quits_cleanly(s));
  EXPECT_FALSE(s.alt_screen());
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(s.row_text(row), "") << "row " << row << "\n" << s.dump();
}

TEST(NoTerminalE2E, StatusTwoAndOneLineOnStandardError) {
  for (const char* program : {TAGSMT32_PATH, TAGSMT3_PATH}) {
    SCOPED_TRACE(program);
    TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    const testing_support::CommandResult r =
        testing_support::run_detached(testing_support::in_folder(dir, {.program = program}));
    EXPECT_TRUE(r.status.exited) << testing_support::describe(r.status);
    EXPECT_EQ(r.status.code, 2);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1)
        << "not exactly one line: " << testing_support::escaped(r.err);
    EXPECT_FALSE(dir.exists("add.dta"));
  }
}

// --- The config program ----------------------------------------------------

struct ConfigCase {
  const char* name;
  std::vector<std::string> answers;
  const char* written;
};

class ConfigProgram : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigProgram, WritesTheAnswerAsTheFirstCharacter) {
  const ConfigCase& c = GetParam();
  TempDir dir;
  PtySession s(testing_support::in_folder(dir, {.program = CONFIG_PATH}));
  for (const std::string& answer : c.answers) {
    s.type(answer);
    s.enter();
  }
  ASSERT_TRUE(s.exits_with(0));
  ASSERT_TRUE(dir.exists("tagsmt.cfg"));
  EXPECT_EQ(dir.read("tagsmt.cfg"), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfigProgram,
    ::testing::Values(ConfigCase{"Colour", {"C"}, "C\n"}, ConfigCase{"Monochrome", {"M"}, "M\n"},
                      ConfigCase{"RefusedThenColour", {"purple", "", "C"}, "C\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigProgramE2E, ConfiguredProgramThenStartsInColour) {
  TempDir dir;
  {
    PtySession config(testing_support::in_folder(dir, {.program = CONFIG_PATH}));
    config.type("C");
    config.enter();
    ASSERT_TRUE(config.exits_with(0));
  }
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(every_cell_has(s, 0x1F));
}

}  // namespace
