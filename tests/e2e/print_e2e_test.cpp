// Printing a label through the real programs: the printer stream on
// descriptor 4, to a file and to a pipe nobody reads.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/example_label.hpp"

namespace {

using e2e::at_address_list;
using e2e::at_menu;
using e2e::Lines;
using e2e::PtySession;
using e2e::quits_cleanly;
using e2e::SessionOptions;
using e2e::TempDir;
using e2e::type_lines;

using testing_support::example_label;
using testing_support::Frame;
using testing_support::kDoubleFrame;
using testing_support::kSingleFrame;

struct ProgramCase {
  const char* name;
  const char* program;
  Frame frame;
};

class PrintToDescriptor4 : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(PrintToDescriptor4, LabelBytesReachTheFile) {
  const ProgramCase& c = GetParam();
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  SessionOptions options;
  options.program = c.program;
  options.cwd = dir.path();
  options.fd4_path = dir.file("label.prn");
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));

  s.type("3");
  ASSERT_TRUE(type_lines(s, {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""}, 24, "  "));
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  s.type("1");
  ASSERT_TRUE(type_lines(s, {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""}, 25, "   "));
  ASSERT_TRUE(at_menu(s));

  // The empty file's record 0 is entry 1; the new address is entry 2.
  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  EXPECT_EQ(s.row_text(2), "                2        JOHN SMITH");
  EXPECT_EQ(dir.read("label.prn"), "") << "printed before a number was chosen";
  s.type("2");
  s.enter();
  ASSERT_TRUE(at_menu(s));
  const std::string expected = example_label(c.frame);
  ASSERT_EQ(expected.size(), 842u);  // the hand-written label itself
  EXPECT_EQ(e2e::escaped(dir.read("label.prn")), e2e::escaped(expected));

  ASSERT_TRUE(quits_cleanly(s));
  EXPECT_EQ(dir.read("label.prn").size(), 842u) << "more was written after the label";
}

INSTANTIATE_TEST_SUITE_P(Programs, PrintToDescriptor4,
                         ::testing::Values(ProgramCase{"DoubleLine", TAGSMT32_PATH, kDoubleFrame},
                                           ProgramCase{"SingleLine", TAGSMT3_PATH, kSingleFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintE2E, ClosedPipeGivesTheMessageAndTheProgramGoesOn) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);  // nobody will ever read
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  options.fd4 = pipe_fds[1];
  PtySession s(options);
  ::close(pipe_fds[1]);
  ASSERT_TRUE(at_menu(s));

  // Entry 1 is the empty file's record 0.
  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  s.type("1");
  s.enter();
  ASSERT_TRUE(s.wait_text(10, 16, "Press any key to continue."));
  EXPECT_EQ(s.row_text(10), "         The label was not printed.");
  const std::string reason = s.row_text(12);
  EXPECT_TRUE(reason.starts_with("         ") && reason.size() > 9) << s.dump();
  EXPECT_NE(reason.find(std::strerror(EPIPE)), std::string::npos) << s.dump();
  // The message screen is in the program's colours.
  EXPECT_EQ(s.dos_attribute(10, 10), 0x1F);

  s.type(" ");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
}

// Descriptor 4 open only for reading is no printer stream: the label goes
// to the print service instead (here one that cannot be reached), and the
// file behind descriptor 4 is left as it was.
TEST(PrintE2E, Descriptor4OpenForReadingIsNotThePrinter) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", testing_support::kExampleAddressFile);
  dir.write("readonly.prn", "untouched");
  const int fd = ::open(dir.file("readonly.prn").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  options.fd4 = fd;
  options.extra_env = {{"CUPS_SERVER", dir.file("no-such-socket")}};
  PtySession s(options);
  ::close(fd);
  ASSERT_TRUE(at_menu(s));

  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  s.type("1");
  s.enter();
  ASSERT_TRUE(s.wait_text(10, 16, "Press any key to continue.", std::chrono::seconds(20))) << s.dump();
  EXPECT_EQ(s.row_text(10), "         The label was not printed.");
  EXPECT_NE(s.row_text(12).find("print service"), std::string::npos) << s.dump();
  s.type(" ");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
  EXPECT_EQ(dir.read("readonly.prn"), "untouched");
}

}  // namespace
