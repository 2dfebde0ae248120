/*
 * Builds session options and turns the program's screens into waits and checks that return an
 * AssertionResult. A wait needs a text at its place and the cursor at its resting cell, so the
 * next key is typed only once the frame is drawn. The checks taking a const session read the
 * screen as it stands and wait for nothing, so a caller has to wait for the screen first.
 */
#include "e2e/harness/screens.hpp"

namespace testing_support {

SessionOptions in_folder(const TempDir& dir, const SessionChoice& choice) {
  SessionOptions options;
  options.program = choice.program;
  options.cwd = dir.path();
  options.term = choice.term;
  options.lang = choice.lang;
  if (!choice.printer.empty()) {
    // A leading slash keeps the path as given, so the file can lie outside the session's folder; a
    // bare name such as "label.prn" is placed inside `dir`.
    options.fd4_path = choice.printer.starts_with('/') ? choice.printer : dir.file(choice.printer);
  }
  return options;
}

const std::string kListPrompt =
    "Type P for previous page, M for More, Q to quit, or Number of Address.";
const std::string kNote = "Note Line Length Cannot Exceed 40 Charaters";

::testing::AssertionResult at_menu(PtySession& s, std::chrono::milliseconds timeout) {
  return s.wait_screen(21, 18, "Enter your choice:", 39, 18, timeout);
}

::testing::AssertionResult at_quit_question(PtySession& s) {
  auto shown = s.wait_screen(29, 11, "Are you sure Y/N:", 46, 11);
  // The wait above has already seen the frame settle, so this second text is compared at once.
  if (shown && s.text(34, 10, 6) != "\"QUIT\"") {
    return ::testing::AssertionFailure() << "no \"QUIT\" at column 34 row 10\n" << s.dump();
  }
  return shown;
}

::testing::AssertionResult at_invalid_choice(PtySession& s) {
  return s.wait_screen(25, 5, "Invalid selection Try again.", 53, 5);
}

::testing::AssertionResult at_address_list(PtySession& s) {
  return s.wait_screen(10, 23, kListPrompt, 20, 24);
}

::testing::AssertionResult menu_whole(const PtySession& s) {
  for (const Text& t : menu_texts()) {
    const std::string shown = s.text(t.column, t.row, static_cast<int>(t.text.size()));
    if (shown != t.text) {
      return ::testing::AssertionFailure()
             << "expected \"" << t.text << "\" at column " << t.column << " row " << t.row << "\n"
             << s.dump();
    }
  }
  for (int row = 1; row <= 25; ++row) {
    bool menu_row = false;
    for (const Text& t : menu_texts()) menu_row = menu_row || t.row == row;
    // Only rows without a menu text have to be blank; on a menu row just the texts themselves are
    // compared.
    if (!menu_row && !s.row_text(row).empty()) {
      return ::testing::AssertionFailure() << "row " << row << " should be blank\n" << s.dump();
    }
  }
  if (s.cursor() != std::pair{39, 18}) {
    return ::testing::AssertionFailure() << "cursor not right after the prompt\n" << s.dump();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult every_cell_has(const PtySession& s, int attribute) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const auto got = s.dos_attribute(column, row);
      // An empty optional differs from every int, so a cell left in the terminal's default colour
      // fails here too.
      if (got != attribute) {
        const CellInfo c = s.cell(column, row);
        return ::testing::AssertionFailure()
               << "column " << column << " row " << row << ": attribute "
               << (got ? std::to_string(*got) : std::string("terminal default")) << ", expected "
               << attribute << " (fg index " << c.fg.index << ", bg index " << c.bg.index
               << ", bold " << c.bold << ")\n"
               << s.dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult type_lines(PtySession& s, const Lines& lines, int column,
                                      const std::string& tail, int count) {
  for (int k = 1; k <= count; ++k) {
    auto shown = s.wait_screen(10, 4 + k, "Enter Line " + std::to_string(k) + tail, column, 4 + k);
    if (!shown) return shown;
    s.type(lines[static_cast<std::size_t>(k - 1)]);
    s.enter();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult terminal_given_back(const PtySession& s) {
  if (s.alt_screen())
    return ::testing::AssertionFailure() << "still on the alternate screen\n" << s.dump();
  if (!s.cursor_visible())
    return ::testing::AssertionFailure() << "cursor left hidden\n" << s.dump();
  if (auto pen = s.pen_is_default(); !pen) return pen << "\n" << s.dump();
  return s.termios_restored();
}

::testing::AssertionResult quits_cleanly(PtySession& s) {
  s.type("5");
  auto asked = at_quit_question(s);
  if (!asked) return asked;
  s.type("y");
  // The exit comes before the terminal check, because a program still running may rightly hold the
  // alternate screen and its own modes.
  auto ended = s.exits_with(0);
  if (!ended) return ended;
  return terminal_given_back(s);
}

}  // namespace testing_support
