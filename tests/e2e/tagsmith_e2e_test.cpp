// The companion against the label programs: preview gives the bytes they
// print on descriptor 4 and the same pictures; render reads any stream;
// every program answers --help and --version.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/example_label.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::at_address_list;
using testing_support::at_menu;
using testing_support::Command;
using testing_support::CommandResult;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;

// Compares the companion with the label programs it stands beside. printed_by drives a label
// program on a pseudo-terminal and collects what it writes to descriptor 4; the companion's
// preview of the same entry must give the same bytes, and render must turn the captured stream
// into the same picture. Further tests fix the expected label independently, check bad input,
// format choice and notes on odd streams, and run each program with --help, --version and stray
// arguments. Most label tests start from write_files, which puts this header and the three entries
// below into a fresh directory.
const std::string kHeader = "ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n";
// Entry 2's first line (28 characters) widens the labels of entries 2 and 3.
const std::string kAddresses =
    "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n"
    "A VERY LONG COMPANY NAME LTD\r\n1 HIGH ST\r\nLAKESIDE\r\nSUITE 9\r\nUSA\r\n"
    "MARY 100% JONES\r\nPO BOX 7\r\n\r\n\r\n\r\n";

void write_files(const TempDir& dir) { testing_support::write_files(dir, kHeader, kAddresses); }

using testing_support::tagsmith;

// What the label program printed on descriptor 4 for entry N.
std::string printed_by(const char* program, const TempDir& dir, int entry) {
  SessionOptions options;
  options.program = program;
  options.cwd = dir.path();
  // Descriptor 4 is the program's printer stream; sending it to a file keeps the label apart from
  // the screen text on the terminal.
  options.fd4_path = dir.file("printed.prn");
  PtySession s(options);
  // Each key is sent only once the screen that takes it is up. The menu answers to the 2 alone,
  // while the entry number needs Enter.
  EXPECT_TRUE(at_menu(s));
  s.type("2");
  EXPECT_TRUE(at_address_list(s));
  s.type(std::to_string(entry));
  s.enter();
  EXPECT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
  // Read after the program has quit, so that nothing of the label is still waiting to be written.
  return dir.read("printed.prn");
}

struct PreviewCase {
  const char* name;
  const char* program;
  // True adds --single to the companion's arguments and expects a frame that begins with ┌ instead
  // of ╔.
  bool single;
  int entry;
  std::size_t columns;  // the label's width with its borders
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PreviewCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class PreviewAgainstProgram : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewAgainstProgram, SameBytesAndSamePictures) {
  const PreviewCase& c = GetParam();
  TempDir dir;
  write_files(dir);
  const std::string printed = printed_by(c.program, dir, c.entry);
  // Without this, two empty streams would compare equal and the test would pass with nothing
  // printed.
  ASSERT_FALSE(printed.empty());

  std::vector<std::string> args = {"preview",    std::to_string(c.entry), "-f", "escp", "-o",
                                   "preview.prn"};
  if (c.single) args.emplace_back("--single");
  const CommandResult preview = tagsmith(dir, args);
  ASSERT_EQ(preview.status.code, 0) << preview.err;
  EXPECT_EQ(testing_support::escaped(dir.read("preview.prn")), testing_support::escaped(printed));

  // Rendered, through both routes.
  for (const char* format : {"text", "png", "pdf"}) {
    // One picture is drawn from the entry and the other from the bytes the label program printed,
    // so equal files show that both routes end in the same drawing.
    std::vector<std::string> shown = {"preview", std::to_string(c.entry),         "-f", format,
                                      "-o",      std::string("preview.") + format};
    if (c.single) shown.emplace_back("--single");
    ASSERT_EQ(tagsmith(dir, shown).status.code, 0) << format;
    const CommandResult rendered = tagsmith(
        dir, {"render", "-f", format, "-o", std::string("printed.") + format, "printed.prn"});
    ASSERT_EQ(rendered.status.code, 0) << rendered.err;
    if (std::string(format) == "pdf") continue;  // a PDF carries its time of making
    EXPECT_EQ(dir.read(std::string("preview.") + format),
              dir.read(std::string("printed.") + format))
        << format;
  }
  const std::string text = dir.read("preview.text");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
  // The top frame line: the corners and the horizontals, columns wide.
  const std::string corner = c.single ? "┌" : "╔";
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the corner.
  EXPECT_EQ(text.rfind(corner, 0), 0u);
  // find counts bytes, not columns. Corners and horizontals take three bytes each in UTF-8, so a
  // label 52 columns wide has its first newline at byte 156, and one of 64 columns at 192.
  EXPECT_EQ(text.find('\n'), corner.size() * c.columns) << text;
}

// Entry 3 has only short lines of its own and is still 64 columns wide, so preview has to take the
// entries before it into account. The first entry stays at 52 because the long line comes after
// it.
INSTANTIATE_TEST_SUITE_P(
    Entries, PreviewAgainstProgram,
    ::testing::Values(PreviewCase{"Tagsmt32Entry1", TAGSMT32_PATH, false, 1, 52},
                      PreviewCase{"Tagsmt32Entry2", TAGSMT32_PATH, false, 2, 64},
                      PreviewCase{"Tagsmt32Entry3", TAGSMT32_PATH, false, 3, 64},
                      PreviewCase{"Tagsmt3Entry1", TAGSMT3_PATH, true, 1, 52},
                      PreviewCase{"Tagsmt3Entry3", TAGSMT3_PATH, true, 3, 64}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks against a label kept with the tests rather than a label program's output, so a mistake
// shared by both programs would still show.
TEST(Preview, FirstEntryIsTheExampleLabel) {
  TempDir dir;
  write_files(dir);
  for (const bool single : {false, true}) {
    std::vector<std::string> args = {"preview", "1", "-f", "escp"};
    if (single) args.emplace_back("--single");
    const CommandResult r = tagsmith(dir, args);
    ASSERT_EQ(r.status.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testing_support::escaped(r.out),
              testing_support::escaped(testing_support::example_label(
                  single ? testing_support::kSingleFrame : testing_support::kDoubleFrame)));
  }
}

// The label's bytes come from the label code alone: a printer stream that
// takes nothing (descriptor 4 on a full device) and no print service change
// none of them.
TEST(Preview, GivesTheLabelWhenNoPrinterCanTakeIt) {
  TempDir dir;
  write_files(dir);
  for (const bool single : {false, true}) {
    Command c;
    c.program = "/bin/sh";
    // The shell takes the word after the script as $0 and the rest as $@, so this runs the
    // companion with its arguments intact and descriptor 4 on /dev/full, where every write fails
    // for lack of space. exec replaces the shell, so the status is the companion's own.
    c.args = {"-c", "exec \"$0\" \"$@\" 4>/dev/full", TAGSMITH_PATH, "preview", "1", "-f", "escp"};
    if (single) c.args.emplace_back("--single");
    c.cwd = dir.path();
    // Nothing creates this socket, so a call to the print service would find no one there.
    c.env = {"CUPS_SERVER=" + dir.file("no-such-socket")};
    const CommandResult r = run_command(c);
    ASSERT_EQ(r.status.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testing_support::escaped(r.out),
              testing_support::escaped(testing_support::example_label(
                  single ? testing_support::kSingleFrame : testing_support::kDoubleFrame)));
  }
}

TEST(Preview, ShowsTheLabelOnTheTerminalByDefault) {
  TempDir dir;
  write_files(dir);
  const CommandResult r = tagsmith(dir, {"preview", "1"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  // With neither -f nor -o the label goes to standard output as text. The top line is 50
  // horizontals between two corners, the 52 columns of entry 1.
  EXPECT_EQ(
      r.out.substr(0, r.out.find('\n')), "╔" + [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "═";
        return s;
      }() + "╗");
  // Header letters are spaced out: the 14 characters of ACME SUPPLY CO take 27 columns, and the
  // other 23 of the 50 inside the frame are blank.
  EXPECT_NE(r.out.find("║            A C M E   S U P P L Y   C O           ║\n"), std::string::npos)
      << r.out;
}

TEST(Preview, WarnsOfALabelWiderThanTheCarriage) {
  TempDir dir;
  // Writes the usual header first; the address file is then replaced by one with a single long
  // entry.
  write_files(dir);
  // 38 characters: the widest label, 84 columns.
  dir.write("add.dta", "THE LONGEST FIRST LINE A LABEL CAN SEE\r\nX\r\n\r\n\r\n\r\n");
  // Too wide is a warning, not a failure: the file is still made and the status is 0. The 84
  // columns are two for each of the 38 characters plus 8, as 28 characters give 64.
  const CommandResult wide = tagsmith(dir, {"preview", "1", "-o", "wide.txt"});
  EXPECT_EQ(wide.status.code, 0);
  EXPECT_NE(wide.err.find("84 columns"), std::string::npos) << wide.err;
  const CommandResult narrow = tagsmith(dir, {"preview", "1", "-o", "wide.pdf"});
  EXPECT_EQ(narrow.status.code, 0);
  EXPECT_NE(narrow.err.find("80-column"), std::string::npos) << narrow.err;

  // Puts the three usual entries back. Entry 3 is 64 columns wide and must bring no warning.
  write_files(dir);
  const CommandResult fits = tagsmith(dir, {"preview", "3", "-o", "fits.txt"});
  EXPECT_EQ(fits.status.code, 0);
  EXPECT_EQ(fits.err, "");
}

struct BadInput {
  const char* name;
  std::vector<std::string> args;
  const char* remove;  // a data file taken away first, if any
  // 1 when the command is well formed but its data is missing or unusable, 2 when the command line
  // itself is wrong.
  int status;
  // Only a part of the message; the test itself checks the prefix and that there is a single line.
  const char* says;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, OneClearLineAndAFailingStatus) {
  const BadInput& c = GetParam();
  TempDir dir;
  write_files(dir);
  // The data files are written in full first, so the missing one is the only difference from a
  // working directory.
  if (c.remove != nullptr) {
    ASSERT_EQ(::unlink(dir.file(c.remove).c_str()), 0);
  }
  const CommandResult r = tagsmith(dir, c.args);
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, c.status) << r.err;
  // One newline in all means one line of complaint: no usage text after it and no second error.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("tagsmith: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// There are three entries, so 4 is the first number past the end. Entry 0 is a number and fails as
// a missing entry with status 1, while two is no number and fails as a wrong argument with status
// 2. UnknownFormat and UnknownExtension name a file that exists, which leaves the format as the
// cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    ::testing::Values(
        BadInput{"NoAddressFile", {"preview", "1"}, "add.dta", 1, "cannot read add.dta"},
        BadInput{"EntryPastTheEnd", {"preview", "4"}, nullptr, 1, "no entry 4"},
        BadInput{"EntryZero", {"preview", "0"}, nullptr, 1, "no entry 0"},
        BadInput{"EntryNotANumber", {"preview", "two"}, nullptr, 2, "two"},
        BadInput{"UnknownOption", {"preview", "1", "--bogus"}, nullptr, 2, "--bogus"},
        BadInput{"UnknownSubcommand", {"bogus"}, nullptr, 2, "bogus"},
        BadInput{"NoSubcommand", {}, nullptr, 2, "subcommand"},
        BadInput{"UnknownFormat", {"render", "-f", "doc", "add.dta"}, nullptr, 2, "doc"},
        BadInput{"UnknownExtension", {"render", "-o", "x.doc", "add.dta"}, nullptr, 2, "x.doc"},
        BadInput{"MissingStream", {"render", "none.prn"}, nullptr, 1, "cannot read none.prn"},
        BadInput{"StreamIsADirectory", {"render", "."}, nullptr, 1, "directory"},
        BadInput{"EmptyStream", {"render", "/dev/null", "-f", "pdf"}, nullptr, 1, "prints nothing"},
        BadInput{"BadResolution", {"render", "--dpi", "0", "add.dta"}, nullptr, 2, "dpi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Render, ReadsStandardInputAndGuessesTheFormat) {
  TempDir dir;
  dir.write("label.prn", testing_support::example_label(testing_support::kDoubleFrame));
  // With no file named, render reads standard input, and with no -o it writes text to standard
  // output.
  const CommandResult text = tagsmith(dir, {"render"}, {.stdin_path = dir.file("label.prn")});
  ASSERT_EQ(text.status.code, 0) << text.err;
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 16);
  EXPECT_NE(text.out.find("║                J O H N   S M I T H               ║\n"),
            std::string::npos);

  // The last name shows that the extension is matched without regard to case.
  for (const char* name : {"out.pdf", "out.png", "out.svg", "OUT.PDF"}) {
    const CommandResult r =
        tagsmith(dir, {"render", "-o", name}, {.stdin_path = dir.file("label.prn")});
    ASSERT_EQ(r.status.code, 0) << r.err;
    const std::string bytes = dir.read(name);
    // Skips the four characters of out. or OUT. and leaves the extension.
    const std::string ext = std::string(name).substr(4);
    if (ext == "pdf" || ext == "PDF") {
      EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << name;
    } else if (ext == "png") {
      // A PNG file starts with the byte 0x89, so the letters begin at position 1.
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
    } else {
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
    }
  }
  // -f wins over the extension.
  ASSERT_EQ(tagsmith(dir, {"render", "-f", "text", "-o", "out2.pdf", "label.prn"}).status.code, 0);
  // This run read the file by name and the first one read standard input, so equality also shows
  // that both ways in give the same text.
  EXPECT_EQ(dir.read("out2.pdf"), text.out);
}

TEST(Render, NonUtf8LocaleGetsAsciiStandIns) {
  TempDir dir;
  dir.write("label.prn", testing_support::example_label(testing_support::kDoubleFrame));
  Command c;
  c.program = TAGSMITH_PATH;
  c.args = {"render", "label.prn"};
  c.cwd = dir.path();
  // The C locale cannot carry the box characters, so the double frame has to come out as + corners
  // and = lines, still 50 between the corners.
  c.lang = "C";
  const CommandResult r = run_command(c);
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "+" + std::string(50, '=') + "+");
}

TEST(Render, NotesSkippedCommandsAndCutStreams) {
  TempDir dir;
  // The literal is split because \x30AB would be read as one long hex escape. The stream ends in
  // ESC W without the byte that should follow it, which is the command cut short.
  dir.write("odd.prn",
            "\x1B!\x30"
            "AB\x1BW");
  const CommandResult r = tagsmith(dir, {"render", "odd.prn"});
  // Both findings are notes on standard error; the printable part is still delivered and the
  // status stays 0.
  EXPECT_EQ(r.status.code, 0);
  EXPECT_EQ(r.out, "AB\n");
  EXPECT_NE(r.err.find("1 printer command"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ends in the middle of a command"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------------------
// --help and --version, everywhere.

struct Program {
  // Used three times over: in the version line, in the usage line and as the test's name, where
  // googletest accepts only letters, digits and underscores.
  const char* name;
  const char* path;
};

class StandardOptions : public ::testing::TestWithParam<Program> {};
// A suite apart from StandardOptions, since it suits only programs that ignore stray arguments and
// open at a menu.
class OtherArguments : public ::testing::TestWithParam<Program> {};

// Runs in a new directory with no data files, so the answers to --help and --version cannot depend
// on any.
CommandResult run_program(const Program& p, std::vector<std::string> args) {
  TempDir dir;
  Command c;
  c.program = p.path;
  c.args = std::move(args);
  c.cwd = dir.path();
  return run_command(c);
}

TEST_P(StandardOptions, VersionAndHelp) {
  const Program& p = GetParam();
  const CommandResult version = run_program(p, {"--version"});
  EXPECT_EQ(version.status.code, 0);
  // TAGSMITH_VERSION_TEXT is joined to the strings beside it by the compiler, so it has to be
  // defined as a string literal.
  EXPECT_EQ(version.out, std::string(p.name) + " (Tagsmith) " TAGSMITH_VERSION_TEXT "\n");
  EXPECT_EQ(version.err, "");
  const CommandResult help = run_program(p, {"--help"});
  EXPECT_EQ(help.status.code, 0);
  EXPECT_NE(help.out.find("Usage: " + std::string(p.name)), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
}

// Arguments other than --help and --version are ignored, wherever they
// stand; the first of those two that comes is answered.
const std::vector<std::vector<std::string>> kIgnoredArguments = {
    {"foo"}, {"-x", "add.dta"}, {"1"}, {"--versio"}, {"-H"}};

TEST_P(OtherArguments, LabelProgramStartsAtItsMenu) {
  const Program& p = GetParam();
  // --versio must be ignored like the rest. A parser that accepts shortened long options, as
  // getopt_long does, would print the version here instead of starting the program.
  for (const std::vector<std::string>& args : kIgnoredArguments) {
    SCOPED_TRACE(args[0]);
    const TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    SessionOptions options;
    options.program = p.path;
    options.args = args;
    options.cwd = dir.path();
    PtySession s(options);
    ASSERT_TRUE(at_menu(s));
    ASSERT_TRUE(quits_cleanly(s));
  }
}

TEST_P(OtherArguments, FirstOfHelpAndVersionIsAnswered) {
  const Program& p = GetParam();
  const CommandResult version = run_program(p, {"foo", "--version", "--help"});
  EXPECT_EQ(version.status.code, 0);
  // The comparison is of the whole output, so help printed after the version would fail. foo shows
  // that the search goes on past an unknown argument.
  EXPECT_EQ(version.out, std::string(p.name) + " (Tagsmith) " TAGSMITH_VERSION_TEXT "\n");
  const CommandResult help = run_program(p, {"-x", "--help", "--version"});
  EXPECT_EQ(help.status.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: " + std::string(p.name) + " [-h | --help | --version]\n", 0), 0U)
      << help.out;
}

TEST(ConfigArguments, OtherArgumentsAreIgnored) {
  const TempDir answers;
  answers.write("m", "m\n");
  // Each run gets its own directory and the answer m on standard input, and returns the result
  // with the text of tagsmt.cfg. A run that writes no file gives (none), so a missing file is
  // compared like any other content.
  auto run_config = [&](const std::vector<std::string>& args) {
    const TempDir dir;
    Command c;
    c.program = CONFIG_PATH;
    c.args = args;
    c.cwd = dir.path();
    c.stdin_path = answers.file("m");
    const CommandResult r = run_command(c);
    return std::make_pair(r, dir.exists("tagsmt.cfg") ? dir.read("tagsmt.cfg") : "(none)");
  };
  // The run without arguments is the yardstick. It is asserted to have worked first, as otherwise
  // runs that fail in the same way would count as equal. The answer m must be stored as a capital
  // M.
  const auto [plain, plain_file] = run_config({});
  ASSERT_TRUE(plain.status.exited);
  ASSERT_EQ(plain.status.code, 0) << plain.err;
  ASSERT_EQ(plain_file.substr(0, 1), "M");
  for (const std::vector<std::string>& args : kIgnoredArguments) {
    SCOPED_TRACE(args[0]);
    const auto [r, file] = run_config(args);
    EXPECT_TRUE(r.status.exited);
    EXPECT_EQ(r.status.code, plain.status.code);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(file, plain_file);
  }
}

// -h is --help, and the program does nothing else: config with its answer
// waiting on standard input writes no tagsmt.cfg.
TEST_P(StandardOptions, ShortHelpIsTheHelp) {
  const Program& p = GetParam();
  const TempDir dir;
  dir.write("answer", "C\n");
  Command c;
  c.program = p.path;
  c.cwd = dir.path();
  c.stdin_path = dir.file("answer");
  // The same command is run twice with only the arguments changed, so any difference in output
  // comes from -h.
  c.args = {"--help"};
  const CommandResult help = run_command(c);
  c.args = {"-h"};
  const CommandResult short_help = run_command(c);
  EXPECT_EQ(short_help.status.code, 0) << short_help.err;
  EXPECT_EQ(short_help.out, help.out);
  EXPECT_NE(short_help.out.find("Usage: " + std::string(p.name)), std::string::npos)
      << short_help.out;
  EXPECT_EQ(short_help.err, "");
  // Both runs shared this directory, so the check covers --help as well as -h.
  EXPECT_FALSE(dir.exists("tagsmt.cfg")) << "-h ran the program";
}

// All four programs answer these options. config is left out of the list below because
// ConfigArguments tests its stray arguments, with an answer supplied on standard input.
INSTANTIATE_TEST_SUITE_P(Programs, StandardOptions,
                         ::testing::Values(Program{"tagsmt32", TAGSMT32_PATH},
                                           Program{"tagsmt3", TAGSMT3_PATH},
                                           Program{"config", CONFIG_PATH},
                                           Program{"tagsmith", TAGSMITH_PATH}),
                         [](const auto& info) { return std::string(info.param.name); });
// The companion's own arguments are the BadInputs above.
INSTANTIATE_TEST_SUITE_P(LabelPrograms, OtherArguments,
                         ::testing::Values(Program{"tagsmt32", TAGSMT32_PATH},
                                           Program{"tagsmt3", TAGSMT3_PATH}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
