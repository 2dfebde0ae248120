// The config setup program: its answer becomes the first character of the
// configuration file that the label programs read.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "setup_program/setup.hpp"
#include "store/file_ops.hpp"
#include "support/scoped_file_ops.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::file_exists;
using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;

// Drives the config setup program over string streams and compares its return status, its printed
// text and the file it leaves behind. Each test creates a ScopedTempDir before it calls run,
// because the file names are relative and the checks on dir.path() expect the files to land there.
// The tables feed accepted answers, refused answers and inputs that end too early, while the
// single tests cover an old file, an unreachable path and a failing write. This string must match
// the program's prompt exactly, since both the count of questions and the search for the closing
// message depend on it.
const std::string kQuestion = "colour or monochrome?";

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Outcome {
  int status;
  std::string output;
};

// Input is handed over whole, so the program meets end of input right after the last character, as
// a closed standard input would give it.
Outcome run(const std::string& input, const std::string& path = "tagsmt.cfg") {
  std::istringstream in(input);
  std::ostringstream out;
  const int status = tagsmith::run_config(in, out, path);
  return {status, out.str()};
}

struct AnswerCase {
  const char* name;
  std::string input;
  std::string written;
  std::size_t questions;  // how often the question was asked
};

class ConfigProgramAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ConfigProgramAnswers, WriteTheLetterAndANewline) {
  ScopedTempDir dir;
  const AnswerCase& c = GetParam();
  const Outcome r = run(c.input);
  EXPECT_EQ(r.status, 0);
  // Stops the test if there is no file, so that the comparison of its contents is not made on
  // nothing.
  ASSERT_TRUE(file_exists("tagsmt.cfg"));
  EXPECT_EQ(read_file("tagsmt.cfg"), c.written);
  EXPECT_EQ(count_of(r.output, kQuestion), c.questions) << r.output;
  // The last thing said names the file and what went into it.
  const std::string tail = r.output.substr(r.output.rfind(kQuestion) + kQuestion.size());
  EXPECT_NE(tail.find("tagsmt.cfg"), std::string::npos) << r.output;
  // The first character of the expected file is the letter itself, so "c\n" as input must still be
  // reported as C.
  EXPECT_NE(tail.find(c.written.substr(0, 1)), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigProgramAnswers,
    ::testing::Values(
        AnswerCase{"upper_c", "C\n", "C\n", 1}, AnswerCase{"lower_c", "c\n", "C\n", 1},
        AnswerCase{"upper_m", "M\n", "M\n", 1}, AnswerCase{"lower_m", "m\n", "M\n", 1},
        AnswerCase{"colour", "colour\n", "C\n", 1}, AnswerCase{"mono", "mono\n", "M\n", 1},
        AnswerCase{"no_final_newline", "C", "C\n", 1},
        AnswerCase{"refused_then_good", "x\nM\n", "M\n", 2},
        AnswerCase{"two_refused_then_good", "yes\n5\nc\n", "C\n", 3},
        AnswerCase{"empty_then_good", "\nC\n", "C\n", 2},
        AnswerCase{"only_the_first_good_answer_counts", "m\nC\n", "M\n", 1}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(ConfigProgram, ReplacesAnOldFileWhole) {
  ScopedTempDir dir;
  // The old text is longer than the new and starts with the other letter, so an overwrite in place
  // would leave a visible tail after "C\n".
  write_file("tagsmt.cfg", "MONOCHROME and a long tail\r\n\x1a");
  EXPECT_EQ(run("C\n").status, 0);
  EXPECT_EQ(read_file("tagsmt.cfg"), "C\n");
}

struct EndCase {
  const char* name;
  std::string input;
};

class ConfigProgramEndOfInput : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConfigProgramEndOfInput, WritesNothingAndReturnsOne) {
  ScopedTempDir dir;
  EXPECT_EQ(run(GetParam().input).status, 1);
  EXPECT_FALSE(file_exists("tagsmt.cfg"));
  // An empty directory also rules out a leftover under some other name, which the check on
  // tagsmt.cfg alone would miss.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_P(ConfigProgramEndOfInput, LeavesAnOldFileAsItWas) {
  ScopedTempDir dir;
  write_file("tagsmt.cfg", "C\n");
  // None of the inputs in the table contains an accepted answer, so the program has nothing to
  // store and must not touch the earlier choice.
  EXPECT_EQ(run(GetParam().input).status, 1);
  EXPECT_EQ(read_file("tagsmt.cfg"), "C\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigProgramEndOfInput,
                         ::testing::Values(EndCase{"no_input", ""},
                                           EndCase{"after_a_refused_answer", "x\n"},
                                           EndCase{"after_an_empty_answer", "\n"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ConfigProgram, FileThatCannotBeWrittenReturnsOne) {
  ScopedTempDir dir;
  const Outcome r = run("C\n", "no-such-directory/tagsmt.cfg");
  EXPECT_EQ(r.status, 1);
  // The directory named in the path must not be created as a side effect either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Stands in for the system write. It sets errno as a full disk would, because the test expects the
// matching system message in the output.
ssize_t write_fails(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST(ConfigProgram, FailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  ScopedTempDir dir;
  write_file("tagsmt.cfg", "C\n");
  // Starting from the system operations and replacing only write lets the other steps run for
  // real, so the files on disk show what a failure at this point leaves.
  tagsmith::FileOps ops = tagsmith::system_file_ops();
  ops.write = write_fails;
  Outcome r;
  {
    // Lives only in this block, so the replacement is gone before the checks below look at the
    // files.
    testing_support::ScopedFileOps failing(ops);
    r = run("M\n");
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file("tagsmt.cfg"), "C\n");
  EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  // The one entry allowed is the old tagsmt.cfg.
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

}  // namespace
