#pragma once
// What the program's screens look like on the pseudo-terminal, written down
// once for the end-to-end tests: the menu's texts, the waits for each
// screen, typing an entry screen's lines, quitting.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"
#include "support/screen_text.hpp"

namespace testing_support {

using Lines = std::array<std::string, 5>;

// A text where it stands, in UTF-8 as the terminal shows it.
using Text = PlacedText;

extern const std::string kListPrompt;  // the address list's question, row 23
extern const std::string kNote;        // both entry screens' note, row 22

// What a session changes from the usual one: tagsmt32 on an
// xterm-256color in C.UTF-8, descriptor 4 closed.
struct SessionChoice {
  std::string program = TAGSMT32_PATH;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::string printer{};  // descriptor 4's file: a name in the folder, or a path
};

// A session working in `dir`.
SessionOptions in_folder(const TempDir& dir, const SessionChoice& choice = {});

// The menu's last text with the cursor right after it: the frame is complete.
::testing::AssertionResult at_menu(PtySession& s, std::chrono::milliseconds timeout = 5s);
// "QUIT" and "Are you sure Y/N:" with the cursor after the question.
::testing::AssertionResult at_quit_question(PtySession& s);
::testing::AssertionResult at_invalid_choice(PtySession& s);
::testing::AssertionResult at_address_list(PtySession& s);

// The menu's texts at their places, every other row blank, the cursor after
// the prompt (colours not looked at).
::testing::AssertionResult menu_whole(const PtySession& s);
// Every cell of the 80 x 25 screen in the DOS `attribute`.
::testing::AssertionResult every_cell_has(const PtySession& s, int attribute);

// Types the first `count` lines of an entry screen, which types at
// `column` after "Enter Line k" and `tail`, waiting for each prompt so that
// a lost key shows where it was lost.
::testing::AssertionResult type_lines(PtySession& s, const Lines& lines, int column,
                                      const std::string& tail, int count = 5);

// Out of the alternate screen, cursor shown, default pen, modes as before.
::testing::AssertionResult terminal_given_back(const PtySession& s);
// "5", "y" from the menu: status 0 and the terminal given back.
::testing::AssertionResult quits_cleanly(PtySession& s);

}  // namespace testing_support
