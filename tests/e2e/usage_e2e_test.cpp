// What the programs say about their own use: every help fits an 80-column
// terminal and says first what the command is for; a wrong use names the
// problem and the way out, with status 2.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/example_label.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

// Runs one program to its end with dir as its current directory, so that relative names in args
// are looked up there. The unqualified run_command is found through the namespace of its Command
// argument.
CommandResult run(const std::string& program, std::vector<std::string> args, const TempDir& dir) {
  Command c;
  c.program = program;
  c.args = std::move(args);
  c.cwd = dir.path();
  return run_command(c);
}

::testing::AssertionResult shows(PtySession& s, const std::string& text) {
  // Looks for the text in a dump of the whole screen, so its row and column do not matter, and
  // passes it on again as the description of what was awaited.
  return s.wait_until([&] { return s.dump().find(text) != std::string::npos; }, text);
}

CommandResult tagsmith(std::vector<std::string> args, const TempDir& dir) {
  return testing_support::tagsmith(dir, std::move(args));
}

// getline drops each newline, and a newline at the very end adds no empty line: "a\n" gives one
// line, "a\n\nb" three, and empty text none. WrongUse counts on this when it asks for exactly one
// line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Columns of a UTF-8 line: one for each character.
std::size_t columns(const std::string& line) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and add nothing: e-acute is 0xC3 0xA9, of
  // which only the first counts. A wide or combining character would also count as one.
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The commands the main help lists, so that a command added later is
// checked too.
std::vector<std::string> listed_commands(const TempDir& dir) {
  // Reads the help line by line: the heading opens the list, the next empty line closes it, and
  // between them only lines indented by exactly two spaces name a command. Deeper indentation is
  // taken as the rest of a description and skipped.
  std::vector<std::string> names;
  bool in_list = false;
  for (const std::string& line : lines_of(tagsmith({"--help"}, dir).out)) {
    if (line == "Subcommands:") {
      in_list = true;
    } else if (in_list && line.rfind("  ", 0) == 0 && line[2] != ' ') {
      // For "  list   Show", the space after the name is at index 6, so substr(2, 4) gives "list".
      // With no space after the name, find gives npos, and the count is still large enough to take
      // the rest of the line.
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else if (in_list && line.empty()) {
      in_list = false;
    }
  }
  return names;
}

// One help to check. The name must be spelled as the program prints it, since the test looks for
// "Usage: " followed by it.
struct Help {
  std::string name;
  std::string program;
  std::vector<std::string> args;
};

// The four programs come first, then one entry for each command found in the main help, asked as
// "tagsmith COMMAND --help".
std::vector<Help> every_help(const TempDir& dir) {
  std::vector<Help> helps = {{"tagsmt32", TAGSMT32_PATH, {"--help"}},
                             {"tagsmt3", TAGSMT3_PATH, {"--help"}},
                             {"config", CONFIG_PATH, {"--help"}},
                             {"tagsmith", TAGSMITH_PATH, {"--help"}}};
  for (const std::string& command : listed_commands(dir)) {
    helps.push_back({"tagsmith " + command, TAGSMITH_PATH, {command, "--help"}});
  }
  return helps;
}

TEST(Help, EveryHelpFitsEightyColumnsAndItsFirstScreenSaysWhatItIsFor) {
  const TempDir dir;
  const std::vector<Help> helps = every_help(dir);
  // Four programs are always there, so this asks for at least ten commands. Without it, a changed
  // heading in the main help would leave the command list empty and the loop would pass without
  // checking them.
  ASSERT_GE(helps.size(), 4u + 10u) << "the main help lists too few commands";
  for (const Help& h : helps) {
    const CommandResult r = run(h.program, h.args, dir);
    ASSERT_EQ(r.status.code, 0) << h.name << ": " << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    for (const std::string& line : lines) {
      EXPECT_LE(columns(line), 80u) << h.name << ": " << line;
    }
    // The first 25-line screen: the usage line, a sentence before or after
    // it, and the help option in the one wording.
    std::string first_screen;
    // Stops early when the help is shorter than 25 lines. Only the usage line has to be within
    // this part; the wording of the help option is looked for in the whole output.
    for (std::size_t i = 0; i < lines.size() && i < 25; ++i) first_screen += lines[i] + "\n";
    EXPECT_NE(first_screen.find("Usage: " + h.name), std::string::npos) << h.name << "\n" << r.out;
    EXPECT_NE(r.out.find("Show this help and exit"), std::string::npos) << h.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("Print this help"), std::string::npos) << h.name;
    // A help that opens with its usage line must give its purpose on the third line, index 2;
    // otherwise the first line is the purpose. With fewer than three lines at(2) throws, which
    // fails the test.
    const std::string& purpose = lines.front().rfind("Usage: ", 0) == 0 ? lines.at(2) : lines[0];
    EXPECT_GE(purpose.size(), 20u) << h.name << " does not begin with what it is for\n" << r.out;
  }
  // The version option is asked of the programs alone, not of the commands of tagsmith.
  for (const char* program : {TAGSMT32_PATH, TAGSMT3_PATH, CONFIG_PATH, TAGSMITH_PATH}) {
    const CommandResult r = run(program, {"--help"}, dir);
    EXPECT_NE(r.out.find("Show the version and exit"), std::string::npos) << program;
  }
}

// ---------------------------------------------------------------------------
// A wrong use: one line, status 2, the problem and the help to read.

struct Misuse {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits and underscores only.
  const char* name;
  std::vector<std::string> args;
  std::vector<const char*> says;  // each somewhere in the line
  // Left null when a case forbids no wording; the test then skips that check.
  const char* never = nullptr;    // nowhere in it
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Misuse.
// Without it a failure would print the bytes of the struct instead of the name of the case.
void PrintTo(const Misuse& c, std::ostream* os) { *os << c.name; }

class WrongUse : public ::testing::TestWithParam<Misuse> {};

TEST_P(WrongUse, OneLineThatNamesTheProblemAndTheWayOutStatusTwo) {
  const Misuse& c = GetParam();
  TempDir dir;
  // With these three files in place, a case that names label.prn or entry 1 cannot fail merely
  // because the file is absent, and no warning about a missing header can add a second line.
  dir.write("header.dta", "ACME\n\n\n\n\n");
  dir.write("add.dta", "JOHN SMITH\r\n\r\n\r\n\r\n\r\n");
  dir.write("label.prn", testing_support::example_label(testing_support::kDoubleFrame));
  const CommandResult r = tagsmith(c.args, dir);
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 2) << r.err;
  EXPECT_EQ(r.out, "");
  // Stops here unless there is exactly one line, so the checks below all speak of that same line.
  // A usage text printed after the error would fail this.
  ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
  // rfind from position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(r.err.rfind("tagsmith: ", 0), 0u) << r.err;
  for (const char* text : c.says) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
  if (c.never != nullptr) {
    EXPECT_EQ(r.err.find(c.never), std::string::npos) << r.err;
  }
}

// Each row gives the name, the arguments after the program, the fragments the line must hold and,
// in some, one it must not. FarFromAnyCommand runs "tagsmith bogus": the line must say "no command
// bogus" and point to the help, but must not offer a "did you mean", since a guess is wanted only
// for a near miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongUse,
    ::testing::Values(
        Misuse{"MistypedCommand", {"previw", "1"}, {"did you mean preview?", "tagsmith --help"}},
        Misuse{"MistypedList", {"lst"}, {"did you mean list?"}},
        Misuse{"MistypedExport", {"exprt", "-o", "x.csv"}, {"did you mean export?"}},
        Misuse{"FarFromAnyCommand",
               {"bogus"},
               {"no command bogus", "tagsmith --help"},
               "did you mean"},
        Misuse{"UnknownMainOption", {"--bogus"}, {"--bogus", "tagsmith --help"}},
        Misuse{"MistypedOption",
               {"preview", "1", "--stok", "a4-2x7"},
               {"--stok", "did you mean --stock?", "tagsmith preview --help"}},
        Misuse{"UnknownOptionOfACommand", {"list", "--bogus"}, {"--bogus", "tagsmith list --help"}},
        Misuse{"TextBeginningWithADash",
               {"edit", "1", "--line", "2", "-ROOM 5"},
               {"-ROOM 5", "goes after --", "tagsmith edit --help"}},
        Misuse{"RangeAsPeopleWriteIt",
               {"render", "--dpi", "5", "label.prn"},
               {"10 to 1200", "tagsmith render --help"},
               "000"},
        Misuse{"LineOutOfRange",
               {"edit", "1", "--line", "6", "X"},
               {"1 to 5", "tagsmith edit --help"}},
        Misuse{"MissingArgument", {"import"}, {"FILE", "tagsmith import --help"}},
        Misuse{"UnknownFormat", {"render", "-f", "jpeg", "label.prn"}, {"jpeg", "escp"}},
        Misuse{"UnknownExtension", {"render", "-o", "x.jpg", "label.prn"}, {"x.jpg", "-f"}},
        // One transposition is one slip.
        Misuse{"TransposedCommand", {"stcok"}, {"did you mean stock?"}},
        Misuse{"FormatNearAKnownOne",
               {"render", "--format", "pfd", "label.prn"},
               {"pfd", "did you mean pdf?", "tagsmith render --help"}},
        Misuse{"StockNearAKnownOne",
               {"preview", "1", "--stock", "letter2x5"},
               {"no stock named letter2x5", "did you mean letter-2x5?", "tagsmith stock"}},
        Misuse{"ValueNotInTheList",
               {"preview", "1", "--stock", "letter-2x5", "--layout", "adress"},
               {"--layout: give framed, address, shipping or return (not adress)",
                "did you mean address?", "tagsmith preview --help"},
               "not in {"},
        Misuse{"FewerValuesThanTheOptionTakes",
               {"header", "--set", "A", "B", "C"},
               {"--set: give 5 values (3 were given)", "tagsmith header --help"},
               "required but received"},
        Misuse{"OptionGivenTwice",
               {"render", "-o", "a.txt", "-o", "b.txt", "label.prn"},
               {"--output: give 1 value (2 were given)", "tagsmith render --help"},
               "At Most"},
        Misuse{"NumberOutOfItsRange",
               {"preview", "1", "--dpi", "0"},
               {"--dpi: give a number from 10 to 1200 (not 0)", "tagsmith preview --help"},
               "Value 0"},
        Misuse{"FirstLinesNotOneForEachNumber",
               {"delete", "1", "2", "--if-line1", "JOHN SMITH"},
               {"--if-line1 once for each entry number", "nothing was deleted",
                "tagsmith delete --help"}},
        Misuse{"EncodingNearAKnownOne",
               {"import", "in.csv", "--encoding", "latin-2"},
               {"--encoding takes cp1252 or latin1", "not latin-2", "did you mean latin1?"}},
        Misuse{"DelimiterNearAKnownOne",
               {"import", "in.csv", "--delimiter", "semicolom"},
               {"not semicolom", "did you mean semicolon?"}},
        Misuse{"MappingWithoutAStockFile",
               {"import", "in.csv", "--map", "shop"},
               {"no stock file has a mapping shop", ".config/tagsmith/stock.toml does not exist",
                "--stock-file"},
               "could not be opened"}),
    [](const auto& info) { return std::string(info.param.name); });

// The address layout draws no FROM block, so a missing header.dta is not
// worth a warning there; the shipping layout, which draws it, warns.
TEST(MissingHeaderE2E, NotToldForALayoutThatDrawsNoHeader) {
  // Only add.dta is written. Both runs differ in nothing but the layout and the output file, so a
  // difference in the warning comes from the layout.
  TempDir dir;
  dir.write("add.dta", "JOHN SMITH\r\n\r\n\r\n\r\n\r\n");
  const CommandResult address = tagsmith(
      {"preview", "1", "--stock", "letter-2x5", "--layout", "address", "-o", "a.pdf"}, dir);
  EXPECT_EQ(address.status.code, 0) << address.err;
  EXPECT_EQ(address.err, "");
  EXPECT_TRUE(dir.exists("a.pdf"));
  const CommandResult shipping = tagsmith(
      {"preview", "1", "--stock", "letter-2x5", "--layout", "shipping", "-o", "s.pdf"}, dir);
  // The warning does not change the status: the sheet is still made and the command still
  // succeeds.
  EXPECT_EQ(shipping.status.code, 0) << shipping.err;
  EXPECT_NE(shipping.err.find("there is no header.dta"), std::string::npos) << shipping.err;
}

// A plain TEST may share the name WrongUse, because the parameterised cases run under
// Cases/WrongUse. It needs a PtySession since the refusal depends on standard output being a
// terminal, and no -o is given to send the picture elsewhere.
TEST(WrongUse, APictureForTheTerminalIsRefusedWithStatusTwo) {
  TempDir dir;
  dir.write("label.prn", testing_support::example_label(testing_support::kDoubleFrame));
  SessionOptions options = testing_support::in_folder(dir, {.program = TAGSMITH_PATH});
  options.args = {"render", "-f", "pdf", "label.prn"};
  PtySession s(options);
  ASSERT_TRUE(shows(s, "tagsmith: will not write a binary picture to the terminal"));
  EXPECT_TRUE(s.exits_with(2));
}

// ---------------------------------------------------------------------------
// Nothing waits in silence, and a reason is given.

TEST(Render, OnATerminalSaysItIsReadingStandardInput) {
  TempDir dir;
  SessionOptions options = testing_support::in_folder(dir, {.program = TAGSMITH_PATH});
  options.args = {"render"};
  PtySession s(options);
  // Waiting for this message first shows that the program has started and has come to its reading
  // before the key is sent.
  ASSERT_TRUE(
      shows(s, "tagsmith: reading the printer stream from the terminal; end it with Ctrl-D"));
  // Ctrl-D ends the input only at the start of a line, where the terminal hands the reader zero
  // bytes. After other text it would just deliver that text.
  s.send_raw("\x04");  // an empty stream, then
  ASSERT_TRUE(shows(s, "tagsmith: the printer stream prints nothing"));
  // Status 1, not 2: the command was used properly, but its input held nothing to print.
  EXPECT_TRUE(s.exits_with(1));
}

TEST(Import, AFileThatCannotBeReadSaysWhy) {
  TempDir dir;
  const CommandResult r = tagsmith({"import", "nonexist.csv"}, dir);
  EXPECT_EQ(r.status.code, 1);
  // Compares the whole text, so the system's own reason for a missing file must follow the name,
  // and nothing else may be printed.
  EXPECT_EQ(r.err, "tagsmith: nonexist.csv cannot be read: No such file or directory\n");
}

// ---------------------------------------------------------------------------
// No header.dta: the same warning from every command that uses it, and the
// label made all the same, with an empty FROM block.

const char* const kNoHeaderWarning =
    "tagsmith: warning: there is no header.dta in the current directory: the FROM block is "
    "empty (tagsmith header --set L1 L2 L3 L4 L5 writes one)\n";

struct NoHeader {
  const char* name;
  std::vector<std::string> args;
  const char* made;  // in the output, or in the file -o names
  // Null means that the label is looked for in standard output.
  const char* file = nullptr;
};

void PrintTo(const NoHeader& c, std::ostream* os) { *os << c.name; }

class MissingHeader : public ::testing::TestWithParam<NoHeader> {};

TEST_P(MissingHeader, WarnsNamingTheCommandThatMendsItAndStillMakesTheLabel) {
  const NoHeader& c = GetParam();
  TempDir dir;
  dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\n\r\n\r\n\r\n");
  Command command;
  command.program = TAGSMITH_PATH;
  command.args = c.args;
  command.cwd = dir.path();
  const CommandResult r = run_command(command);
  EXPECT_EQ(r.status.code, 0) << r.err;
  // Equality rather than a search: the warning must come once, with no other message beside it.
  EXPECT_EQ(r.err, kNoHeaderWarning);
  const std::string made = c.file != nullptr ? dir.read(c.file) : r.out;
  // Shows only the first 400 bytes on failure, so that a PDF does not flood the log.
  EXPECT_NE(made.find(c.made), std::string::npos) << made.substr(0, 400);
  EXPECT_FALSE(dir.exists("header.dta")) << "a warning, not a header written";
}

// Preview shows the name with a space between characters, so the one blank in "JOHN SMITH" becomes
// three. For the PDF only its opening mark is looked for. The header command prints its five lines
// even when all are empty, each with a space after the colon.
INSTANTIATE_TEST_SUITE_P(
    Commands, MissingHeader,
    ::testing::Values(
        NoHeader{"Preview", {"preview", "1"}, "J O H N   S M I T H"},
        NoHeader{"PreviewOnStock",
                 {"preview", "1", "--stock", "a4-2x7", "-o", "sheet.pdf"},
                 "%PDF-",
                 "sheet.pdf"},
        NoHeader{"Header", {"header"}, "line 1: \nline 2: \nline 3: \nline 4: \nline 5: \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MissingHeader, PrintWarnsAndPrintsTheLabel) {
  TempDir dir;
  dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\n\r\n\r\n\r\n");
  // Descriptor 4 is the printer: the harness runs the command through a
  // shell so that it can open it.
  Command command;
  command.program = "/bin/sh";
  // After -c and its script, the next argument becomes $0, here the path of tagsmith; the quotes
  // keep it one word. exec replaces the shell, so the status is that of tagsmith itself. The space
  // before 4> matters: "14>" would name descriptor 14 and take away the entry number.
  command.args = {"-c", std::string("exec \"$0\" print 1 4>printed.prn"), TAGSMITH_PATH};
  command.cwd = dir.path();
  const CommandResult r = run_command(command);
  EXPECT_EQ(r.status.code, 0) << r.err;
  // A search, not equality as in the cases above: print may say more on standard error than the
  // warning.
  EXPECT_NE(r.err.find(kNoHeaderWarning), std::string::npos) << r.err;
  // The label's TO block, double width, is on the paper.
  EXPECT_NE(dir.read("printed.prn").find("JOHN SMITH"), std::string::npos);
}

}  // namespace
