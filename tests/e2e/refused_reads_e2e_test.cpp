// A data file that is a FIFO or a folder is refused by every reader of the
// companion with the reason a save gives, and never blocks it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::TempDir;

// Checks that commands reading add.dta or header.dta refuse one that is a FIFO or a folder. Each
// row of the table gives the file, its kind and the command line; the one test makes that file in
// a fresh folder, runs the command once and compares the exit status and both output streams.
struct Unreadable {
  const char* name;
  const char* file;
  bool fifo;  // else a folder
  std::vector<std::string> args;
};

class RefusedRead : public ::testing::TestWithParam<Unreadable> {};

TEST_P(RefusedRead, RefusedWithTheSavesReason) {
  const Unreadable& c = GetParam();
  TempDir dir;
  if (c.fifo) {
    ASSERT_EQ(::mkfifo(dir.file(c.file).c_str(), 0666), 0);
  } else {
    ASSERT_TRUE(std::filesystem::create_directory(dir.file(c.file)));
  }
  // Opening a FIFO to read normally blocks until a writer opens it, and nothing here does, so a
  // command that tried would hang until the 10 s limit.
  const testing_support::CommandResult run =
      testing_support::tagsmith(dir, c.args, {.timeout = std::chrono::seconds(10)});
  EXPECT_TRUE(run.status.exited) << testing_support::describe(run.status);
  EXPECT_EQ(run.status.code, 1);
  EXPECT_EQ(run.out, "");
  // The name appears twice, as the file asked for and within the reason.
  EXPECT_EQ(run.err, std::string("tagsmith: ") + c.file + " was not read: refused: " + c.file +
                         " is not a regular file\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedRead,
    ::testing::Values(Unreadable{"ListOfAFifo", "add.dta", true, {"list"}},
                      Unreadable{"ListOfAFolder", "add.dta", false, {"list"}},
                      Unreadable{"ExportOfAFifo", "add.dta", true, {"export"}},
                      Unreadable{"PrintOfAFolder", "add.dta", false, {"print", "1"}},
                      Unreadable{"HeaderOfAFifo", "header.dta", true, {"header"}},
                      Unreadable{"HeaderOfAFolder", "header.dta", false, {"header"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
