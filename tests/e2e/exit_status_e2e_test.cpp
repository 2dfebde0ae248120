// The exit statuses the man pages and the README list, held against the
// real programs: each case runs a program, and the status it ends with must
// be listed for what the case did. The README's lists are the man pages'.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/example_label.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::ExitStatus;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

using Statuses = std::map<int, std::string>;

// A file that cannot be opened gives an empty string and no error here; the lists parsed from it
// are then empty, and the tests fail on that.
std::string read_source(const std::string& path) {
  std::ifstream in(std::string(TAGSMITH_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Words as a reader sees them: no markup, one blank between words.
std::string plain(std::string text) {
  // Man page font changes and escaped hyphens go here, the README's backticks just below, so that
  // both sources come out as the same words: "\fBtagsmt.cfg\fR  is" and "`tagsmt.cfg` is" both end
  // as "tagsmt.cfg is".
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex("`"), "");
  text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
  // One blank at each end is enough to strip, because the step before has already shrunk longer
  // runs, line ends included, to a single blank.
  return std::regex_replace(text, std::regex(R"(^ | $)"), "");
}

// The EXIT STATUS section of man/<page>.1: ".TP", ".B N", then its text.
Statuses man_statuses(const std::string& page) {
  // Reads line by line with two pieces of state: whether the wanted section is open, and which
  // status the text belongs to, -1 meaning none yet. An unreadable page or a page without the
  // section gives an empty map.
  std::istringstream in(read_source("man/" + page + ".1"));
  Statuses statuses;
  bool in_section = false;
  int status = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      // Each section heading sets this anew, so the heading after EXIT STATUS closes it and later
      // ".B" lines are not taken for statuses.
      in_section = line == ".SH EXIT STATUS";
      status = -1;
    } else if (!in_section) {
      continue;
    } else if (line == ".TP" || line == ".PP") {
      // Text after a ".PP" belongs to no status, so it is dropped until the next ".B N" line.
      status = -1;
    } else if (line.rfind(".B ", 0) == 0 && status < 0 && line.size() == 4) {
      // The length test admits one character after ".B ", so ".B 3" gives '3' - '0' = 3. Two-digit
      // statuses would not be picked up.
      status = line[3] - '0';
    } else if (status >= 0) {
      statuses[status] += " " + line;
    }
  }
  // Cleaning waits until the lines are joined, so a phrase broken over two source lines still
  // matches, and the blank put before the first line is trimmed.
  for (auto& [s, text] : statuses) text = plain(text);
  return statuses;
}

// The README's table after "Exit status of <programs>:".
Statuses readme_statuses(const std::string& programs) {
  const std::string readme = read_source("README.md");
  const auto at = readme.find("Exit status of " + programs + ":\n");
  Statuses statuses;
  // The empty map is caught by the size check in the test that compares the lists.
  if (at == std::string::npos) return statuses;
  std::istringstream in(readme.substr(at));
  std::string line;
  std::getline(in, line);
  // A row counts when its first cell is a single digit, which passes over the table's heading and
  // its dashed rule.
  const std::regex row(R"(^\| (\d) \| (.*) \|$)");
  bool in_table = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      statuses[std::stoi(m[1])] = plain(m[2]);
      in_table = true;
    } else if (in_table && line.rfind('|', 0) != 0) {
      // The first line after the rows that does not start with a bar ends the table. Without this
      // stop, rows of a later table would be added or would overwrite these.
      break;
    }
  }
  return statuses;
}

TEST(ExitStatusLists, TheReadmeListsWhatEachManPageLists) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
      {"tagsmt32 and tagsmt3", {"tagsmt32", "tagsmt3"}},
      {"config", {"tagsmith-config"}},
      {"tagsmith", {"tagsmith"}}};
  for (const auto& [programs, pages] : lists) {
    const Statuses readme = readme_statuses(programs);
    // Without this minimum, a README list and a man page section that were both not found would
    // compare as equal empty maps and pass.
    ASSERT_GE(readme.size(), 2u) << "no list for " << programs << " in the README";
    for (const std::string& page : pages) EXPECT_EQ(man_statuses(page), readme) << page << ".1";
  }
}

// ---------------------------------------------------------------------------

struct Case {
  // Also the test's name suffix, so it must be unique and made of letters, digits or underscores,
  // as googletest requires.
  const char* name;
  const char* page;                         // the man page that lists it
  std::function<ExitStatus(TempDir&)> run;  // the program, in a fresh folder
  // Searched for as a substring of text that plain() has cleaned, so it must be written without
  // markup and with single blanks.
  const char* listed;                       // in the text of the status it ends with
};

// googletest finds this by argument-dependent lookup and shows the case's name in its messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs without a terminal. With no input given, stdin_path stays empty, which means /dev/null, so
// the program meets the end of input at its first read.
ExitStatus command(TempDir& dir, const char* program, std::vector<std::string> args,
                   const std::string& input = "") {
  Command c;
  c.program = program;
  c.args = std::move(args);
  c.cwd = dir.path();
  if (!input.empty()) {
    dir.write("input", input);
    c.stdin_path = dir.file("input");
  }
  return run_command(c).status;
}

// If no end is seen within ten seconds, the result is a default ExitStatus, the same value the
// runs below return when an expected screen does not come.
ExitStatus ended(PtySession& s) {
  return s.wait_exit(std::chrono::seconds(10)).value_or(ExitStatus{});
}

void label_files(const TempDir& dir) {
  dir.write("tagsmt.cfg", "C\n");
  dir.write("header.dta", "ACME\n\n\n\n\n");
  dir.write("add.dta", "JOHN SMITH\r\n\r\n\r\n\r\n\r\n");
}

ExitStatus quit(TempDir& dir) {
  label_files(dir);
  PtySession s(testing_support::in_folder(dir));
  if (!testing_support::at_menu(s)) return {};
  s.type("5");
  if (!testing_support::at_quit_question(s)) return {};
  s.type("y");
  return ended(s);
}

// label_files is left out on purpose, so the folder has no tagsmt.cfg.
ExitStatus without_config(TempDir& dir) {
  PtySession s(testing_support::in_folder(dir));
  if (!s.wait_text(1, 5, "Press any key to continue")) return {};
  s.type("x");
  return ended(s);
}

// The menu is awaited first, so the input ends while the program is waiting for a choice and not
// during its start.
ExitStatus input_ends(TempDir& dir) {
  label_files(dir);
  PtySession s(testing_support::in_folder(dir));
  if (!testing_support::at_menu(s)) return {};
  s.close_master();
  return ended(s);
}

ExitStatus terminated(TempDir& dir) {
  label_files(dir);
  PtySession s(testing_support::in_folder(dir));
  if (!testing_support::at_menu(s)) return {};
  s.signal(SIGTERM);
  return ended(s);
}

ExitStatus dumb_terminal(TempDir& dir) {
  label_files(dir);
  SessionOptions options = testing_support::in_folder(dir);
  options.term = "dumb";
  PtySession s(options);
  return ended(s);
}

// The header's save fails (a file size limit below its size) and is not
// made good before Quit.
ExitStatus save_fails(TempDir& dir) {
  label_files(dir);
  SessionOptions options = testing_support::in_folder(dir);
  // The new first line alone has 18 characters, so the header cannot fit in 8 bytes. The old files
  // are already written by the test and are not held to the limit.
  options.file_size_limit = 8;
  PtySession s(options);
  if (!testing_support::at_menu(s)) return {};
  s.type("1");
  if (!testing_support::type_lines(s, {"A LONGER FROM LINE", "2", "3", "4", "5"}, 25, "   "))
    return {};
  if (!s.wait_until([&] { return s.dump().find("was not saved") != std::string::npos; },
                    "the failed save told")) {
    return {};
  }
  // The key leaves the failure message; Quit then follows with the header still unsaved, which is
  // what the status has to report.
  s.type(" ");
  if (!testing_support::at_menu(s)) return {};
  s.type("5");
  if (!testing_support::at_quit_question(s)) return {};
  s.type("y");
  return ended(s);
}

// A pty session is used because the program must see a terminal as its output, and no -o is given.
// The label file exists, so a missing input cannot be the reason for the status.
ExitStatus picture_for_the_terminal(TempDir& dir) {
  dir.write("label.prn", testing_support::example_label(testing_support::kDoubleFrame));
  SessionOptions options = testing_support::in_folder(dir, {.program = TAGSMITH_PATH});
  options.args = {"render", "-f", "pdf", "label.prn"};
  PtySession s(options);
  return ended(s);
}

ExitStatus tagsmith(TempDir& dir, std::vector<std::string> args) {
  label_files(dir);
  return command(dir, TAGSMITH_PATH, std::move(args));
}

class ExitStatusListed : public ::testing::TestWithParam<Case> {};

TEST_P(ExitStatusListed, InTheManPageForWhatHappened) {
  const Case& c = GetParam();
  TempDir dir;
  const ExitStatus status = c.run(dir);
  // A program killed by a signal has no exit code to look up, so the test stops here.
  ASSERT_TRUE(status.exited) << testing_support::describe(status);
  const Statuses listed = man_statuses(c.page);
  // Has to stop the test on failure, since at() below throws for a status that is not in the map.
  ASSERT_EQ(listed.count(status.code), 1u)
      << c.page << ".1 lists no status " << status.code << " for: " << c.listed;
  // Several cases may share one status; each looks for its own phrase, so the page must name each
  // cause and not just the number.
  EXPECT_NE(listed.at(status.code).find(c.listed), std::string::npos)
      << "status " << status.code << " in " << c.page << ".1 reads \"" << listed.at(status.code)
      << "\", not \"" << c.listed << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ExitStatusListed,
    ::testing::Values(
        Case{"LabelProgramQuit", "tagsmt32", quit, "After Quit"},
        Case{"LabelProgramWithoutConfig", "tagsmt32", without_config, "tagsmt.cfg is missing"},
        Case{"LabelProgramInputEnds", "tagsmt32", input_ends, "Input ended"},
        Case{"LabelProgramEndingSignal", "tagsmt32", terminated, "an ending signal came"},
        Case{"LabelProgramNoTerminal", "tagsmt32",
             [](TempDir& d) {
               // The files are in place so that the lack of a terminal, and not a missing
               // tagsmt.cfg, decides the status.
               label_files(d);
               return command(d, TAGSMT32_PATH, {});
             },
             "no terminal to draw on"},
        Case{"LabelProgramDumbTerminal", "tagsmt32", dumb_terminal, "a terminal type that cannot"},
        Case{"LabelProgramSaveFailed", "tagsmt32", save_fails, "A save failed"},
        Case{"ConfigWritten", "tagsmith-config",
             [](TempDir& d) { return command(d, CONFIG_PATH, {}, "C\n"); }, "was written"},
        Case{"ConfigInputEnds", "tagsmith-config",
             [](TempDir& d) { return command(d, CONFIG_PATH, {}); },
             "Input ended before an answer"},
        Case{"ConfigCannotWrite", "tagsmith-config",
             [](TempDir& d) {
               // A directory under the file's name blocks the write even for root, which file
               // permissions would not do.
               std::filesystem::create_directory(d.file("tagsmt.cfg"));
               return command(d, CONFIG_PATH, {}, "M\n");
             },
             "could not be written"},
        Case{"CompanionDone", "tagsmith", [](TempDir& d) { return tagsmith(d, {"list"}); },
             "did what was asked"},
        Case{"CompanionNoSuchEntry", "tagsmith",
             [](TempDir& d) {
               return tagsmith(d, {"preview", "9"});
             },
             "the entry does not exist"},
        Case{"CompanionUnreadableFile", "tagsmith",
             [](TempDir& d) {
               return tagsmith(d, {"render", "missing.prn"});
             },
             "could not be read"},
        Case{"CompanionUnknownFormat", "tagsmith",
             [](TempDir& d) {
               return tagsmith(d, {"render", "-f", "jpeg", "add.dta"});
             },
             "an unknown format"},
        Case{"CompanionExtensionWithoutFormat", "tagsmith",
             [](TempDir& d) {
               return tagsmith(d, {"render", "-o", "x.jpg", "add.dta"});
             },
             "extension gives no format"},
        Case{"CompanionNumberOutOfRange", "tagsmith",
             [](TempDir& d) {
               // Entry 1 exists, so the line number is what is refused: a record has five lines.
               return tagsmith(d, {"edit", "1", "--line", "6", "X"});
             },
             "a number out of its range"},
        Case{"CompanionUnknownCommand", "tagsmith", [](TempDir& d) { return tagsmith(d, {"lst"}); },
             "an unknown command"},
        Case{"CompanionPictureForTheTerminal", "tagsmith", picture_for_the_terminal,
             "a PDF or PNG for the terminal"},
        Case{"CompanionUnknownStock", "tagsmith",
             [](TempDir& d) {
               return tagsmith(d, {"stock", "--test", "no-such-stock"});
             },
             "an unknown stock"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
