// The address book commands of the real tagsmith program: labels on
// descriptor 4, and an import while a clerk adds addresses in tagsmt32.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/book_labels.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::at_address_list;
using testing_support::at_menu;
using testing_support::book_label;
using testing_support::escaped;
using testing_support::FrameKind;
using testing_support::kBookAddDta;
using testing_support::kBookHeaderDta;
using testing_support::Lines;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::type_lines;

// What one run left behind. The -1 differs from the statuses 0, 1 and 2 the tests expect, so a run
// that was killed or got stuck cannot pass for a refusal.
struct RunResult {
  int status = -1;  // the exit status, or -1 when killed or stuck
  std::string out;
  std::string err;
};

// Tests fill this by position, so the order of the fields matters: descriptor 4, the size limit,
// then standard input.
struct RunOptions {
  std::optional<std::string> fd4_path;  // created or emptied
  std::optional<rlim_t> file_size_limit;
  std::optional<std::string> stdin_path;  // otherwise /dev/null
};

// tagsmith with `args` in `cwd`, standard input empty unless named.
RunResult run_tagsmith(const std::string& cwd, const std::vector<std::string>& args,
                       const RunOptions& options = {}) {
  testing_support::Command command;
  command.program = TAGSMITH_PATH;
  command.args = args;
  command.cwd = cwd;
  command.stdin_path = options.stdin_path.value_or("");
  command.fd4_path = options.fd4_path;
  command.file_size_limit = options.file_size_limit;
  const testing_support::CommandResult done =
      testing_support::run_command(command, std::chrono::seconds(20));
  return {done.status.exited ? done.status.code : -1, done.out, done.err};
}

// Each test gets a fresh data folder whose book holds three entries, so the first address added
// becomes entry 4.
class BookE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("tagsmt.cfg", "C\n");
    dir.write("header.dta", kBookHeaderDta);
    dir.write("add.dta", kBookAddDta);
  }
  TempDir dir;
  TempDir printer;  // descriptor 4's files, out of the data folder
};

TEST_F(BookE2E, PrintTwoEntriesTwoCopiesOnDescriptor4) {
  const std::string john = book_label(2, FrameKind::double_line);
  const std::string jane = book_label(3, FrameKind::double_line);
  // The exact size matters to the failing printer test too, which sets its limit to two labels of
  // 842 bytes.
  ASSERT_EQ(john.size(), 842U);  // the hand-written label itself
  const RunResult run = run_tagsmith(dir.path(), {"print", "2", "3", "--copies", "2"},
                                     {printer.file("labels.prn"), {}, {}});
  ASSERT_EQ(run.status, 0) << run.err;
  // The copies of an entry come together: 2, 2, 3, 3 and not 2, 3, 2, 3.
  EXPECT_EQ(escaped(printer.read("labels.prn")), escaped(john + john + jane + jane));
  EXPECT_EQ(run.out, "Printed entry 2 (2 labels), entry 3 (2 labels).\n");
  EXPECT_EQ(run.err, "");
}

// A pipe took the labels, and its reader never read them: they were sent,
// not printed, as far as tagsmith can know.
TEST_F(BookE2E, LabelsIntoAPipeNobodyReadsAreSentNotPrinted) {
  const std::string pipe = printer.file("lp.fifo");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened first, and without blocking: a plain open would wait for a writer
  // that has not started yet, and a writer needs a reader to be there.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const RunResult run =
      run_tagsmith(dir.path(), {"print", "2", "3"}, {pipe, std::nullopt, std::nullopt});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Sent entry 2 (1 label), entry 3 (1 label) into descriptor 4, a pipe; whether they "
            "are printed is up to the program reading it.\n");
  EXPECT_EQ(run.out.find("Printed"), std::string::npos);
  EXPECT_EQ(run.err, "");
  // The bytes are in the pipe, unread until now.
  std::string held(4096, '\0');
  const ssize_t n = ::read(reader, held.data(), held.size());
  ::close(reader);
  // Checked before the resize, since a failed read gives -1, which would become a huge size.
  ASSERT_GT(n, 0);
  held.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(escaped(held),
            escaped(book_label(2, FrameKind::double_line) + book_label(3, FrameKind::double_line)));
}

// The interactive program prints the same bytes for the same entries,
// chosen from its address list.
TEST_F(BookE2E, Tagsmt32PrintsTheSameLabelsFromItsAddressList) {
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  options.fd4_path = printer.file("labels.prn");
  PtySession s(options);
  // Each label is a full trip from the menu to the list and back, so the second pass also shows
  // that the program returns to its menu after printing.
  for (const char* entry : {"2", "3"}) {
    ASSERT_TRUE(at_menu(s));
    s.type("2");
    ASSERT_TRUE(at_address_list(s));
    s.type(entry);
    s.enter();
  }
  ASSERT_TRUE(at_menu(s));
  // The program has to end before the file is read, so that everything it prints is there.
  ASSERT_TRUE(quits_cleanly(s));
  EXPECT_EQ(escaped(printer.read("labels.prn")),
            escaped(book_label(2, FrameKind::double_line) + book_label(3, FrameKind::double_line)));
}

TEST_F(BookE2E, SingleFrameAsTagsmt3PrintsIt) {
  const RunResult run =
      run_tagsmith(dir.path(), {"print", "3", "--single"}, {printer.file("l.prn"), {}, {}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(escaped(printer.read("l.prn")), escaped(book_label(3, FrameKind::single_line)));
}

// Descriptor 4 takes two labels and then no more: the third job fails,
// nothing after it is sent, and the run says what was printed.
TEST_F(BookE2E, AFailingPrinterStopsTheRunWithTheLabelsPrintedTold) {
  // The limit is 2 * 842 = 1684 bytes, just what the two copies of entry 2 take. The first copy of
  // entry 3 would start at byte 1684 and cannot be written.
  const RunResult run = run_tagsmith(dir.path(), {"print", "2", "3", "--copies", "2"},
                                     {printer.file("labels.prn"), 2 * 842, {}});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("the label of entry 3 (copy 1 of 2) was not printed"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("printed before it: entry 2 (2 labels)"), std::string::npos) << run.err;
  const std::string john = book_label(2, FrameKind::double_line);
  // The file ends on a label's edge: no piece of entry 3 and no later copy follows.
  EXPECT_EQ(escaped(printer.read("labels.prn")), escaped(john + john));
  // The line that reports success must not appear for a run that stopped midway; what was printed
  // is told in the error text instead.
  EXPECT_EQ(run.out, "");
}

TEST_F(BookE2E, ImportReadsStandardInputForADash) {
  printer.write("in.csv", "line1,line2,line3,line4,line5\nPIPED IN,,,,\n");
  // The third option is standard input; descriptor 4 and the size limit are left unset, as an
  // import prints nothing.
  const RunResult run = run_tagsmith(dir.path(), {"import", "-"}, {{}, {}, printer.file("in.csv")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Imported 1 address as entry 4.\n");
  // A record is five lines ended by CR LF, so the four empty cells are stored as four empty lines.
  EXPECT_EQ(dir.read("add.dta"), kBookAddDta + "PIPED IN\r\n\r\n\r\n\r\n\r\n");
}

// A directory where the lock file goes is broken as a stale lock, and goes
// with it when it is empty; what one holds is kept.
TEST_F(BookE2E, ADirectoryInTheLockFilesPlaceIsNotLeftBehind) {
  printer.write("in.csv", "line1,line2,line3,line4,line5\nNEW ONE,,,,\n");
  ASSERT_EQ(::mkdir(dir.file(".add.dta.lockfile").c_str(), 0755), 0);
  const RunResult run = run_tagsmith(dir.path(), {"import", printer.file("in.csv")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Imported 1 address as entry 4.\n");
  EXPECT_EQ(dir.read("add.dta"), kBookAddDta + "NEW ONE\r\n\r\n\r\n\r\n\r\n");
  // Matches by prefix, to find the lock itself as well as a directory moved aside under a longer
  // name.
  const auto left = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".add.dta.lockfile")) names.push_back(name);
    }
    return names;
  };
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(left().empty()) << left().front();

  // The second half puts a file in the directory, which can then no longer simply be removed.
  ASSERT_EQ(::mkdir(dir.file(".add.dta.lockfile").c_str(), 0755), 0);
  dir.write(".add.dta.lockfile/kept.txt", "SOMEONE'S\n");
  const RunResult again = run_tagsmith(dir.path(), {"import", printer.file("in.csv")});
  ASSERT_EQ(again.status, 0) << again.err;
  const std::vector<std::string> aside = left();
  // One name is left: the directory moved aside. The lock of this import is gone too, or there
  // would be two.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(aside[0].starts_with(".add.dta.lockfile-broken-")) << aside[0];
  EXPECT_EQ(dir.read(aside[0] + "/kept.txt"), "SOMEONE'S\n");
}

// Status 1 is a request that was understood but refused, and status 2 a command line that is wrong
// in itself. Neither may change the book or send anything to the printer.
TEST_F(BookE2E, UsageErrorsAndRefusalsGiveTheirStatus) {
  const RunResult none = run_tagsmith(dir.path(), {"print", "9"}, {printer.file("l.prn"), {}, {}});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "tagsmith: there is no entry 9; the entries are 1 to 3; nothing was printed\n");
  // The harness creates or empties this file before the run, so an empty file shows that no byte
  // was sent.
  EXPECT_EQ(printer.read("l.prn"), "");
  const RunResult usage = run_tagsmith(dir.path(), {"edit", "1", "X"});
  EXPECT_EQ(usage.status, 2) << usage.err;  // --line is required
  EXPECT_EQ(dir.read("add.dta"), kBookAddDta);
}

// Two addresses with empty lines in different places, one in the middle and three at the end, so
// that the comparison also shows blank lines keep their position.
const Lines kClerkFirst = {"MARY JONES", "9 ELM ST", "LAKEVIEW", "", "USA"};
const Lines kClerkSecond = {"PAT KELLY", "3 BAY RD", "", "", ""};

using testing_support::on_disk;

// A clerk adds two addresses in tagsmt32; between them tagsmith imports
// two more. Nothing is lost, and each program's records follow those it
// found on disk.
TEST_F(BookE2E, ImportWhileTagsmt32AddsKeepsEveryAddress) {
  dir.write(
      "in.csv",
      "line1,line2,line3,line4,line5\r\nIMPORTED ONE,1 CSV ST,,,\r\nIMPORTED TWO,2 CSV ST,,,\r\n");
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  s.type("3");
  ASSERT_TRUE(s.wait_text(10, 23, "Number of Labels in File 3"));
  ASSERT_TRUE(type_lines(s, kClerkFirst, 24, "  "));
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("y");
  // The count going from 3 to 4 shows that the first address has been taken in before the import
  // starts. The clerk's program then stays on its adding screen while the import runs.
  ASSERT_TRUE(s.wait_text(10, 23, "Number of Labels in File 4"));

  const RunResult run = run_tagsmith(dir.path(), {"import", "in.csv"});
  ASSERT_EQ(run.status, 0) << run.err;

  // Typed after the import, this address must go behind two records that were not there when the
  // adding screen last showed its count.
  ASSERT_TRUE(type_lines(s, kClerkSecond, 24, "  "));
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(quits_cleanly(s));

  // Seven records in the order they were made: the three of the fixture, the clerk's first, the
  // two imported, the clerk's second. An overwritten or misplaced record would change the bytes.
  const std::string expected =
      kBookAddDta + on_disk(kClerkFirst) + on_disk({"IMPORTED ONE", "1 CSV ST", "", "", ""}) +
      on_disk({"IMPORTED TWO", "2 CSV ST", "", "", ""}) + on_disk(kClerkSecond);
  EXPECT_EQ(escaped(dir.read("add.dta")), escaped(expected));
}

}  // namespace

namespace {

// Runs in an empty folder, so help must work without any data files.
TEST(BookHelp, EveryAddressBookCommandIsInTheHelpAndHasItsOwn) {
  const TempDir dir;
  const RunResult help = run_tagsmith(dir.path(), {"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  for (const char* command : {"list", "export", "import", "header", "edit", "delete", "print"}) {
    // The line break, the two spaces and the space after the name tie the match to a line of the
    // command list; "print" inside a word such as "printed" does not count.
    EXPECT_NE(help.out.find("\n  " + std::string(command) + " "), std::string::npos)
        << command << " is not in\n"
        << help.out;
    const RunResult own = run_tagsmith(dir.path(), {command, "--help"});
    EXPECT_EQ(own.status, 0) << command << ": " << own.err;
    EXPECT_NE(own.out.find("Usage: tagsmith " + std::string(command)), std::string::npos)
        << own.out;
  }
}

}  // namespace
