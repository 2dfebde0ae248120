// Input rules beyond the DOS console, through the real program: bracketed
// paste goes only into entry lines, Esc leaves an entry screen, bytes from
// the data files show as glyphs, a terminal that cannot place the cursor is
// refused, and a stop hands the terminal over and takes it back whole.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::at_address_list;
using testing_support::at_menu;
using testing_support::at_quit_question;
using testing_support::kNote;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;

const std::string kOldAddress = "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n";
const std::string kOldHeader = "OLD FROM\nBOX 1\nTOWN\n\n\n";

// Descriptor 4 on a file in the folder.
const testing_support::SessionChoice kWithPrinter{.printer = "printer.prn"};

void write_old_files(const TempDir& dir) {
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", kOldAddress);
  dir.write("header.dta", kOldHeader);
}

::testing::AssertionResult at_entry_line(PtySession& s, int k, const std::string& tail) {
  const int column = 10 + 12 + static_cast<int>(tail.size());
  return s.wait_screen(10, 4 + k, "Enter Line " + std::to_string(k) + tail, column, 4 + k);
}

::testing::AssertionResult at_label_question(PtySession& s) {
  return s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21);
}

::testing::AssertionResult bells_rung(PtySession& s, int count) {
  auto rung = s.wait_until([&] { return s.bells() >= count; }, std::to_string(count) + " bell(s)");
  if (!rung) return rung;
  if (s.bells() != count) {
    return ::testing::AssertionFailure() << s.bells() << " bells, expected " << count;
  }
  return rung;
}

// --- Bracketed paste --------------------------------------------------------

TEST(PasteE2E, TwoAddressesFillOneRecordAndTheRestIsDroppedWithOneBell) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir, kWithPrinter));
  ASSERT_TRUE(at_menu(s));
  s.type("3");
  ASSERT_TRUE(at_entry_line(s, 1, "  "));
  // Line breaks as LF, CR LF and CR; a tab, refused as a typed one is.
  s.paste(
      "ALICE BROWN\n12 OAK\tROAD\r\nRIVERTON\rCOUNTY\n12345\n"
      "\n"
      "CAROL WHITE\n9 ELM ST\nSPRINGFIELD\n\n\n");
  ASSERT_TRUE(at_label_question(s));
  EXPECT_TRUE(bells_rung(s, 1));
  EXPECT_EQ(s.row_text(5), "         Enter Line 1  ALICE BROWN");
  EXPECT_EQ(s.row_text(6), "         Enter Line 2  12 OAKROAD");
  EXPECT_EQ(s.row_text(7), "         Enter Line 3  RIVERTON");
  EXPECT_EQ(s.row_text(8), "         Enter Line 4  COUNTY");
  EXPECT_EQ(s.row_text(9), "         Enter Line 5  12345");
  EXPECT_EQ(s.text(10, 22, 43), kNote);
  // Still waiting at the question: nothing of the paste answered it.
  EXPECT_TRUE(at_label_question(s));
  EXPECT_EQ(dir.read("header.dta"), kOldHeader);
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(
                kOldAddress + "ALICE BROWN\r\n12 OAKROAD\r\nRIVERTON\r\nCOUNTY\r\n12345\r\n"));
  EXPECT_EQ(dir.read("header.dta"), kOldHeader);
}

TEST(PasteE2E, APasteShorterThanARecordLeavesTheRestToTheKeyboard) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir, kWithPrinter));
  ASSERT_TRUE(at_menu(s));
  s.type("1");
  ASSERT_TRUE(at_entry_line(s, 1, "   "));
  s.paste("NEW FROM\r\nPO BOX 9");
  ASSERT_TRUE(s.wait_screen(10, 6, "Enter Line 2   PO BOX 9", 33, 6));
  s.type("0");
  s.enter();
  for (int k = 3; k <= 5; ++k) {
    ASSERT_TRUE(at_entry_line(s, k, "   "));
    s.enter();
  }
  ASSERT_TRUE(at_menu(s));
  EXPECT_EQ(s.bells(), 0);
  EXPECT_EQ(dir.read("header.dta"), "NEW FROM\nPO BOX 90\n\n\n\n");
  EXPECT_TRUE(quits_cleanly(s));
}

TEST(PasteE2E, NeverAnswersTheMenuAQuestionOrTheAddressList) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir, kWithPrinter));
  ASSERT_TRUE(at_menu(s));
  s.paste("1\r");  // would open the header screen
  ASSERT_TRUE(bells_rung(s, 1));
  EXPECT_TRUE(at_menu(s));
  EXPECT_TRUE(testing_support::menu_whole(s));

  s.type("5");
  ASSERT_TRUE(at_quit_question(s));
  s.paste("y");
  ASSERT_TRUE(bells_rung(s, 2));
  EXPECT_TRUE(at_quit_question(s));
  s.type("n");
  ASSERT_TRUE(at_menu(s));

  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  s.paste("1\r");  // would print the first label
  ASSERT_TRUE(bells_rung(s, 3));
  EXPECT_TRUE(at_address_list(s));
  EXPECT_EQ(s.row_text(24), "");
  s.type("q");
  s.enter();
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
  EXPECT_EQ(dir.read("printer.prn"), "");
  EXPECT_EQ(dir.read("header.dta"), kOldHeader);
}

// On where the terminal type has it, and off again on the way out: after
// Quit and after an ending signal.
TEST(PasteE2E, TurnedOnWhereTheTerminalHasItAndOffOnEveryWayOut) {
  struct Case {
    const char* term;
    bool has_paste;
  };
  const std::string on = "\x1b[?2004h";
  const std::string off = "\x1b[?2004l";
  for (const Case& c :
       {Case{"xterm-256color", true}, Case{"xterm", true}, Case{"screen-256color", true},
        Case{"tmux-256color", true}, Case{"linux", false}, Case{"vt100", false}}) {
    for (const bool by_signal : {false, true}) {
      SCOPED_TRACE(std::string(c.term) + (by_signal ? " SIGTERM" : " Quit"));
      TempDir dir;
      write_old_files(dir);
      SessionOptions options = testing_support::in_folder(dir, kWithPrinter);
      options.term = c.term;
      PtySession s(options);
      ASSERT_TRUE(at_menu(s));
      EXPECT_EQ(s.transcript().find(on) != std::string::npos, c.has_paste);
      if (by_signal) {
        s.signal(SIGTERM);
        ASSERT_TRUE(s.exits_with(1));
      } else {
        ASSERT_TRUE(quits_cleanly(s));
      }
      const std::string& t = s.transcript();
      if (c.has_paste) {
        ASSERT_NE(t.rfind(off), std::string::npos);
        EXPECT_GT(t.rfind(off), t.rfind(on));
      } else {
        EXPECT_EQ(t.find(off), std::string::npos);
      }
    }
  }
}

// --- Esc leaves an entry screen -----------------------------------------------

// A letter code page 437 has not got is refused with a bell, as a key the
// line does not take; the letters it has are taken as their bytes.
TEST(TypedLettersE2E, ALetterTheCodePageLacksRingsTheBellAndIsLeftOut) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir, kWithPrinter));
  ASSERT_TRUE(at_menu(s));
  s.type("1");
  ASSERT_TRUE(at_entry_line(s, 1, "   "));
  s.type("S\xC3\xB8");  // S, o with stroke
  ASSERT_TRUE(bells_rung(s, 1));
  s.type("\xC5\x81");  // L with stroke
  ASSERT_TRUE(bells_rung(s, 2));
  s.type("\xC3\xA9");  // e acute: 0x82
  s.enter();
  for (int k = 2; k <= 5; ++k) {
    ASSERT_TRUE(at_entry_line(s, k, "   "));
    s.enter();
  }
  ASSERT_TRUE(at_menu(s));
  EXPECT_EQ(s.bells(), 2);
  EXPECT_EQ(dir.read("header.dta"), "S\x82\n\n\n\n\n");
  EXPECT_TRUE(quits_cleanly(s));
}

TEST(EscE2E, HeaderScreenReturnsToTheMenuWithTheHeaderUnchanged) {
  TempDir dir;
  write_old_files(dir);
  PtySession s(testing_support::in_folder(dir, kWithPrinter));
  ASSERT_TRUE(at_menu(s));
  s.type("1");
  ASSERT_TRUE(at_entry_line(s, 1, "   "));
  s.type("NEW FROM");
  s.enter();
  ASSERT_TRUE(at_entry_line(s, 2, "   "));
  s.type("HALF");
  s.send_raw("\x1b");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(testing_support::menu_whole(s));
  EXPECT_EQ(dir.read("header.dta"), kOldHeader);
  // The header in memory is the old one too: the label prints with it.
  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  s.type("1");
  s.enter();
  ASSERT_TRUE(at_menu(s));
  const std::string printed = dir.read("printer.prn");
  EXPECT_NE(printed.find("OLD FROM"), std::string::npos) << testing_support::escaped(printed);
  EXPECT_EQ(printed.find("NEW FROM"), std::string::npos) << testing_support::escaped(printed);
  EXPECT_TRUE(quits_cleanly(s));
  EXPECT_EQ(dir.read("header.dta"), kOldHeader);
}

TEST(EscE2E, LabelScreenDropsTheRecordBeingTypedAndKeepsTheCompletedOnes) {
  struct Case {
    const char* name;
    int records_first;  // completed before the Esc
    int lines_then;     // lines of the next one typed before it
  };
  for (const Case& c : {Case{"at the first line", 0, 0}, Case{"mid-record", 1, 2},
                        Case{"at the last line", 1, 4}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_old_files(dir);
    PtySession s(testing_support::in_folder(dir, kWithPrinter));
    ASSERT_TRUE(at_menu(s));
    s.type("3");
    std::string kept;
    for (int r = 0; r < c.records_first; ++r) {
      ASSERT_TRUE(testing_support::type_lines(s, {"ALICE", "1 ROAD", "TOWN", "", ""}, 24, "  "));
      ASSERT_TRUE(at_label_question(s));
      s.type("y");
      kept += "ALICE\r\n1 ROAD\r\nTOWN\r\n\r\n\r\n";
    }
    ASSERT_TRUE(testing_support::type_lines(s, {"BOB", "2 LANE", "CITY", "STATE", ""}, 24, "  ",
                                            c.lines_then));
    ASSERT_TRUE(at_entry_line(s, c.lines_then + 1, "  "));
    s.type("HALF");
    s.send_raw("\x1b");
    ASSERT_TRUE(at_menu(s));
    EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
              testing_support::escaped(kOldAddress + kept));
    EXPECT_TRUE(quits_cleanly(s));
    EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
              testing_support::escaped(kOldAddress + kept));
    EXPECT_EQ(dir.read("header.dta"), kOldHeader);
  }
}

// --- Bytes from the data files ----------------------------------------------

TEST(DataGlyphsE2E, BackspaceAndBellInAFieldShowAsGlyphsAndNothingRings) {
  struct Case {
    const char* lang;
    std::string first, second;
  };
  // BS shows as the inverse bullet (ASCII "o"), BEL as the bullet ("*").
  for (const Case& c : {Case{"C.UTF-8", "REAL\u25D8\u25D8\u25D8\u25D8FAKE", "DING\u2022\u2022DONG"},
                        Case{"C", "REALooooFAKE", "DING**DONG"}}) {
    SCOPED_TRACE(c.lang);
    TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    dir.write("add.dta",
              "REAL\b\b\b\bFAKE\r\n1 ROAD\r\n\r\n\r\n\r\n"
              "DING\a\aDONG\r\n2 ROAD\r\n\r\n\r\n\r\n");
    PtySession s(testing_support::in_folder(dir, {.lang = c.lang, .printer = "printer.prn"}));
    ASSERT_TRUE(at_menu(s));
    s.type("2");
    ASSERT_TRUE(at_address_list(s));
    EXPECT_EQ(s.row_text(1), "                1        " + c.first);
    EXPECT_EQ(s.row_text(2), "                2        " + c.second);
    EXPECT_EQ(s.row_text(3), "");
    EXPECT_EQ(s.bells(), 0);
    s.type("q");
    s.enter();
    ASSERT_TRUE(at_menu(s));
    EXPECT_TRUE(quits_cleanly(s));
  }
}

// --- Terminals that cannot be drawn on --------------------------------------

TEST(TerminalTypeE2E, NoCursorAddressingOrUnknownTypeIsRefusedWithStatusTwo) {
  struct Case {
    const char* term;
    const char* says;
  };
  for (const Case& c : {Case{"dumb", "terminal type 'dumb' cannot place the cursor"},
                        Case{"no-such-terminal", "unknown terminal type 'no-such-terminal'"}}) {
    SCOPED_TRACE(c.term);
    TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    SessionOptions options = testing_support::in_folder(dir, kWithPrinter);
    options.term = c.term;
    PtySession s(options);
    ASSERT_TRUE(s.exits_with(2));
    // One line on standard error (the terminal here), and nothing else.
    EXPECT_EQ(testing_support::escaped(s.transcript()),
              testing_support::escaped(std::string("tagsmt32: ") + c.says + "\r\n"));
    EXPECT_TRUE(s.termios_restored());
  }
}

// --- A stop and a continue ----------------------------------------------------

// While the program is stopped the user's shell has the terminal: it draws
// on the screen and sets its own modes. Coming back, the program draws its
// screen whole again and takes keys one by one as before.
TEST(StopE2E, WhatTheShellDidMeanwhileIsUndone) {
  TempDir dir;
  write_old_files(dir);
  SessionOptions options = testing_support::in_folder(dir, kWithPrinter);
  options.job_control = true;
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  s.act_as_other_program("\x1b[H\x1b[2J$ ls\r\nadd.dta  header.dta\r\n$ fg\r\n", s.modes_before());
  s.signal(SIGCONT);
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(testing_support::menu_whole(s));
  EXPECT_TRUE(testing_support::every_cell_has(s, 0x1F));
  s.type("5");  // no Enter: raw mode is back
  ASSERT_TRUE(at_quit_question(s));
  s.type("y");
  ASSERT_TRUE(s.exits_with(0));
  EXPECT_TRUE(testing_support::terminal_given_back(s));
}

}  // namespace
