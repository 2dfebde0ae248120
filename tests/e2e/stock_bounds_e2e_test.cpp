// tagsmith with a stock file that is no stock file, or stock no printer
// takes: refused at once with status 2, in one line naming it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::TempDir;

// Feeds the companion bad stock files and hostile names and checks what reaches the user's
// terminal. Runs go through run_tagsmith, whose ten second limit turns an endless read of a device
// or FIFO into a failed test, and expect_refused then compares the whole of standard error. The
// later tests look at output that is allowed to quote foreign text: holds_control searches it for
// raw control characters, and separate searches look for the bidirectional and format characters
// which that function lets pass. One listing is started through env instead, to choose its
// template directory.
CommandResult run_tagsmith(const TempDir& dir, const std::vector<std::string>& args) {
  return testing_support::tagsmith(dir, args, {.timeout = std::chrono::seconds(10)});
}

// Compares all of standard error, so a second line or an extra warning fails as well. The check of
// exited comes first because the code means little for a process that was killed.
void expect_refused(const CommandResult& r, const std::string& line) {
  EXPECT_TRUE(r.status.exited) << "killed or stuck";
  EXPECT_EQ(r.status.code, 2) << r.err;
  EXPECT_EQ(r.err, "tagsmith: " + line + "\n");
  EXPECT_EQ(r.out, "");
}

TEST(StockBoundsE2E, NotAStockFile) {
  TempDir dir;
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait forever.
  // /dev/zero is the opposite case: it opens at once and never ends.
  ASSERT_EQ(::mkfifo(dir.file("fifo.toml").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("dir.toml").c_str(), 0700), 0);
  expect_refused(run_tagsmith(dir, {"stock", "--stock-file", "/dev/zero"}),
                 "/dev/zero: is a device, not a stock file");
  expect_refused(run_tagsmith(dir, {"stock", "--stock-file", "fifo.toml"}),
                 "fifo.toml: is a FIFO, not a stock file");
  expect_refused(run_tagsmith(dir, {"stock", "--stock-file", "dir.toml"}),
                 "dir.toml: is a directory, not a stock file");
}

// The user's own stock file in ~/.config is a directory: told, not ignored.
TEST(StockBoundsE2E, TheUsersStockFileIsADirectory) {
  TempDir dir;
  // mkdir makes only the last part of a path, so the levels are made one after another.
  ASSERT_EQ(::mkdir(dir.file(".config").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file(".config/tagsmith").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file(".config/tagsmith/stock.toml").c_str(), 0700), 0);
  // No --stock-file is given, so the tool must find the path by itself, and it reports it in full.
  expect_refused(run_tagsmith(dir, {"stock"}),
                 dir.file(".config/tagsmith/stock.toml") + ": is a directory, not a stock file");
}

const char* const kRest =
    "across = 1\ndown = 1\nleft = \"0in\"\ntop = \"0in\"\npitch_x = \"1in\"\npitch_y = \"1in\"\n";

TEST(StockBoundsE2E, AbsurdStockIsNotDrawn) {
  TempDir dir;
  // 10^300 inches, written out: lengths are plain decimal, no exponent.
  const std::string huge = "1" + std::string(300, '0');
  dir.write("huge.toml",
            "[huge]\npage = \"" + huge + "x" + huge + "in\"\nlabel = \"1x1in\"\n" + kRest);
  const auto start = std::chrono::steady_clock::now();
  expect_refused(run_tagsmith(dir, {"stock", "--stock-file", "huge.toml", "--test", "huge", "-o",
                                    "align.svg"}),
                 "huge.toml:2: stock [huge], key page: 1e+300in is longer than any stock has (at "
                 "most 1200mm)");
  // Tighter than the ten seconds of run_tagsmith: the refusal has to come before any drawing to
  // scale.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A grid of 1000 by 1000 would be a million cells, but the page is refused first: 10000 inches
  // are 254000 mm, far above 1200.
  dir.write("many.toml",
            "[many]\npage = \"10000x10000in\"\nlabel = \"1x1in\"\nacross = 1000\ndown = 1000\n"
            "left = \"0in\"\ntop = \"0in\"\npitch_x = \"1in\"\npitch_y = \"1in\"\n");
  expect_refused(run_tagsmith(dir, {"stock", "--stock-file", "many.toml", "--test", "many", "-o",
                                    "align.svg"}),
                 "many.toml:2: stock [many], key page: 10000in is longer than any stock has (at "
                 "most 1200mm)");
  dir.write("name.toml",
            std::string("[\"x\\u001b[2Jy\"]\npage = \"4x6in\"\nlabel = \"4x6in\"\n") + kRest);
  expect_refused(run_tagsmith(dir, {"stock", "--stock-file", "name.toml"}),
                 "name.toml:1: stock [x\\x1b[2Jy]: a stock name must not hold control characters");
}

bool holds_control(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Newline is the one control below 0x20 let through; a tab counts. A byte from 0x80 to 0x9F
    // counts here only after an ASCII byte, where it cannot continue a UTF-8 character. The bytes
    // of a box line such as E2 95 90 therefore pass.
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F ||
        (byte >= 0x80 && byte <= 0x9F && i > 0 && static_cast<unsigned char>(text[i - 1]) < 0x80))
      return true;
    if (byte == 0xC2 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
      return true;
    }
  }
  return false;
}

// Names from a template file of the user's and from the command line reach
// the terminal escaped.
TEST(StockBoundsE2E, NamesFromFilesAndTheCommandLineAreShownEscaped) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file(".config").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file(".config/libglabels").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file(".config/libglabels/templates").c_str(), 0700), 0);
  // The controls are written as character references, which the XML parser decodes. A tab typed
  // directly into an attribute would be turned into a space and never reach the output.
  dir.write(".config/libglabels/templates/own.template",
            "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
            "  <Template brand=\"Evil\" part=\"C1\" size=\"Other\" width=\"4in\" height=\"6in\" "
            "_description=\"Clears&#x9b;2J&#x9;the screen\">\n"
            "    <Label-rectangle id=\"0\" width=\"4in\" height=\"6in\">\n"
            "      <Layout nx=\"1\" ny=\"1\" x0=\"0\" y0=\"0\" dx=\"0\" dy=\"0\"/>\n"
            "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n");
  const CommandResult found = run_tagsmith(dir, {"stock", "--search", "Evil"});
  EXPECT_EQ(found.status.code, 0) << found.err;
  EXPECT_NE(found.out.find("Evil C1: Clears\\u009b2J\\x09the screen"), std::string::npos)
      << found.out;
  EXPECT_FALSE(holds_control(found.out)) << found.out;
  const CommandResult none = run_tagsmith(dir, {"stock", "--test", "a\x1b[2Jb\x9b"});
  EXPECT_EQ(none.status.code, 2);
  EXPECT_NE(none.err.find("there is no stock named a\\x1b[2Jb\\x9b"), std::string::npos)
      << none.err;
  EXPECT_FALSE(holds_control(none.err)) << none.err;
}

// U+202E turns the rest of a line around; U+200B and U+2028 hide or break
// it. A template's description, a file's name and a column's name that hold
// them reach the terminal escaped, on standard output and on standard error.
TEST(StockBoundsE2E, BidirectionalAndFormatCharactersAreShownEscaped) {
  const std::string rlo = "\xE2\x80\xAE", zwsp = "\xE2\x80\x8B", line_sep = "\xE2\x80\xA8";
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("templates").c_str(), 0700), 0);
  dir.write("templates/own.template",
            "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
            "  <Template brand=\"Evil\" part=\"RLO\" size=\"Other\" width=\"4in\" "
            "height=\"6in\" _description=\"fdp.exe&#x202E;gnp&#x200B;&#x2028;x\">\n"
            "    <Label-rectangle id=\"0\" width=\"4in\" height=\"6in\">\n"
            "      <Layout nx=\"1\" ny=\"1\" x0=\"0\" y0=\"0\" dx=\"0\" dy=\"0\"/>\n"
            "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n");
  Command listing;
  listing.program = "/usr/bin/env";
  // env sets the variable and then runs the companion with the remaining words, so the templates
  // come from this directory; run_tagsmith sets no such variable.
  listing.args = {"TAGSMITH_TEMPLATES=" + dir.file("templates"), TAGSMITH_PATH, "stock", "--search",
                  "Evil"};
  listing.cwd = dir.path();
  const CommandResult found = run_command(listing);
  EXPECT_EQ(found.status.code, 0) << found.err;
  EXPECT_NE(found.out.find("Evil RLO: fdp.exe<U+202E>gnp<U+200B><U+2028>x"), std::string::npos)
      << found.out;
  // holds_control cannot do this: in E2 80 AE the 80 follows a byte above 0x7F and so is taken for
  // part of a character. The raw sequences are searched for directly.
  for (const std::string& raw : {rlo, zwsp, line_sep}) {
    EXPECT_EQ(found.out.find(raw), std::string::npos) << found.out;
  }

  // No such file is written, so the name from the command line itself comes back in the message.
  // This is status 1, not the 2 of a refused stock file.
  const CommandResult missing = run_tagsmith(dir, {"import", "order" + rlo + "vsc.csv"});
  EXPECT_EQ(missing.status.code, 1) << missing.err;
  EXPECT_NE(missing.err.find("order<U+202E>vsc.csv"), std::string::npos) << missing.err;

  // The hidden character makes the column's name differ from Name, so {Name} finds no column and
  // the message has to list the names the file does have.
  dir.write("in.csv", "Na" + rlo + "me,Ci\x1b[2Jty\nx,y\n");
  const CommandResult column = run_tagsmith(dir, {"import", "in.csv", "--line1", "{Name}"});
  EXPECT_EQ(column.status.code, 1) << column.err;
  EXPECT_NE(column.err.find("its columns are: Na<U+202E>me, Ci\\x1b[2Jty"), std::string::npos)
      << column.err;
  // The columns now have names that import takes without options, so the run gets as far as the
  // cell, and it is the character inside the cell that is refused and named.
  dir.write("in.csv", "line1,line2,line3,line4,line5\nACME" + rlo + "CORP,,,,\n");
  const CommandResult cell = run_tagsmith(dir, {"import", "in.csv"});
  EXPECT_EQ(cell.status.code, 1) << cell.err;
  EXPECT_NE(cell.err.find("RIGHT-TO-LEFT OVERRIDE (<U+202E>), U+202E"), std::string::npos)
      << cell.err;
  for (const CommandResult* r : {&missing, &column, &cell}) {
    EXPECT_FALSE(holds_control(r->err)) << r->err;
    for (const std::string& raw : {rlo, zwsp, line_sep}) {
      EXPECT_EQ(r->err.find(raw), std::string::npos) << r->err;
    }
  }
}

}  // namespace
