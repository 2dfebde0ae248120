// Printing a label through the real programs: the printer stream on
// descriptor 4, to a file, to a pipe nobody reads and to one that stalls;
// a print service that trickles its answer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "e2e/harness/trickling_service.hpp"
#include "support/example_label.hpp"

namespace {

using testing_support::at_address_list;
using testing_support::at_menu;
using testing_support::Lines;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::TricklingService;
using testing_support::type_lines;
using namespace std::chrono_literals;

using testing_support::example_label;
using testing_support::Frame;
using testing_support::kDoubleFrame;
using testing_support::kSingleFrame;

// One program under test and the frame it draws around a label; the two must match, as the
// expected bytes are built from the frame.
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
  // The session opens this file as the program's descriptor 4, so it collects what would go to the
  // printer.
  options.fd4_path = dir.file("label.prn");
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));

  // Choice 3 takes a new address of five lines, the last two left empty here, and then offers
  // another. Choice 1 below takes five lines as well, so both parts of the label are typed in and
  // none comes from a file made by the test.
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
  // Showing the list must send nothing; printing starts with the number and Enter.
  EXPECT_EQ(dir.read("label.prn"), "") << "printed before a number was chosen";
  s.type("2");
  s.enter();
  ASSERT_TRUE(at_menu(s));
  const std::string expected = example_label(c.frame);
  // Checked apart from the program's output: if this fails, the expected label has changed and not
  // the program.
  ASSERT_EQ(expected.size(), 842u);  // the hand-written label itself
  // Both sides are escaped so that control and frame bytes can be read when they differ.
  EXPECT_EQ(testing_support::escaped(dir.read("label.prn")), testing_support::escaped(expected));

  ASSERT_TRUE(quits_cleanly(s));
  // Read again after the program has ended, since bytes still held back could come out on the way.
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
  // With the read end closed, a write fails with EPIPE and raises SIGPIPE, which by default kills
  // the writer.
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
  // That this screen appears at all shows the program outlived the broken pipe.
  ASSERT_TRUE(s.wait_text(10, 16, "Press any key to continue."));
  EXPECT_EQ(s.row_text(10), "         The label was not printed.");
  const std::string reason = s.row_text(12);
  // The text is indented by nine spaces, so a size above 9 means that a reason follows them.
  EXPECT_TRUE(reason.starts_with("         ") && reason.size() > 9) << s.dump();
  EXPECT_NE(reason.find(std::strerror(EPIPE)), std::string::npos) << s.dump();
  // The message screen is in the program's colours.
  EXPECT_EQ(s.dos_attribute(10, 10), 0x1F);

  s.type(" ");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
}

// A pipe whose reader is ours: a small buffer, filled before the program
// starts, stands for a printer that is offline or out of paper.
class StalledPipe {
 public:
  // The order matters. The pipe is made small, both ends stop blocking, the pipe is filled until a
  // write is turned away, and only then does the write end block again. With a blocking end the
  // filling loop would hang at the first block that did not fit.
  StalledPipe() {
    EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
    // The call returns the size really set, which the kernel may round up, so only failure is
    // checked for.
    EXPECT_GT(::fcntl(fds_[1], F_SETPIPE_SZ, 4096), 0);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    // Writes this small enter a pipe whole or not at all, so adding the full 512 for each success
    // keeps filled_ exact. A pipe of 4096 bytes takes eight of them.
    const std::string filler(512, 'F');
    while (::write(fds_[1], filler.data(), filler.size()) > 0) filled_ += filler.size();
    ::fcntl(fds_[1], F_SETFL, 0);  // the program gets the descriptor as a shell would give it
  }
  ~StalledPipe() {
    for (int fd : fds_) {
      // An end already closed is -1 and is passed over.
      if (fd >= 0) ::close(fd);
    }
  }
  StalledPipe(const StalledPipe&) = delete;
  StalledPipe& operator=(const StalledPipe&) = delete;

  int write_end() const { return fds_[1]; }
  // To be called once the session has been built with write_end(). The -1 keeps the destructor
  // from closing a number that may belong to another file by then.
  void close_write_end() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  std::size_t filled() const { return filled_; }
  // Everything waiting in the pipe now.
  std::string drain() const {
    std::string out;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
  std::size_t filled_ = 0;
};

// With these files, printing entry 1 gives the example label, which the stall test compares byte
// for byte.
void write_example_data(const TempDir& dir) {
  dir.write("tagsmt.cfg", "C\n");
  dir.write("header.dta", testing_support::kExampleHeaderFile);
  dir.write("add.dta", testing_support::kExampleAddressFile);
}

constexpr const char* kSending = "Sending the label to the printer...";

// Entry 1 from the menu, the label on its way.
::testing::AssertionResult print_entry_1(PtySession& s) {
  // Returns right after Enter without waiting for a result, because the callers time what follows.
  // If the list does not come up, the reason is handed on to the caller's ASSERT_TRUE.
  s.type("2");
  if (auto listed = at_address_list(s); !listed) return listed;
  s.type("1");
  s.enter();
  return ::testing::AssertionSuccess();
}

// Reads what the program shows for a while.
void keep_reading(PtySession& s, std::chrono::milliseconds time) {
  // The condition is never true, so the wait always runs its full time and its failure means
  // nothing. A plain sleep would leave the screen unread.
  static_cast<void>(s.wait_until([] { return false; }, "a pause", time, 0ms));
}

using Clock = std::chrono::steady_clock;
// Uses the steady clock, so a change of the system's time cannot spoil the measured waits.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PrinterStall, MessageAfterTheTimeoutThenTheNextLabelArrivesWhole) {
  TempDir dir;
  write_example_data(dir);
  StalledPipe pipe;
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  options.fd4 = pipe.write_end();
  options.extra_env = {{"TAGSMITH_PRINTER_TIMEOUT", "1"}};
  PtySession s(options);
  // The session has its descriptor by now, so the test lets go of its own copy.
  pipe.close_write_end();
  ASSERT_TRUE(at_menu(s));

  ASSERT_TRUE(print_entry_1(s));
  // The clock starts a little after the program has got the Enter key, so the measured wait can
  // come out just under the 1 s limit. Hence 0.9 as the lower bound.
  const auto start = Clock::now();
  // Given less than the 1 s timeout, so the line has to appear while the program is still waiting.
  ASSERT_TRUE(s.wait_text(1, 25, kSending, 900ms));
  // Keys typed while the printer stalls must not dismiss the message.
  s.type("xq ");
  ASSERT_TRUE(s.wait_text(10, 16, "Press any key to continue.", 4s));
  const double waited = seconds_since(start);
  EXPECT_GE(waited, 0.9);
  EXPECT_LE(waited, 3.0);
  EXPECT_EQ(s.row_text(10), "         The printer is not taking data.");
  EXPECT_EQ(s.row_text(12), "         It took nothing for 1 s and may hold part of a label.");
  // If the three keys had been kept for the message screen, the first would have dismissed it
  // during this pause.
  keep_reading(s, 300ms);  // the keys have landed
  EXPECT_EQ(s.row_text(10), "         The printer is not taking data.") << s.dump();

  // The printer comes back: what it holds is the filler only; the next
  // label goes whole.
  EXPECT_EQ(pipe.drain(), std::string(pipe.filled(), 'F'));
  s.type(" ");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(s.row_text(25).empty()) << "the menu keeps the sending line\n" << s.dump();
  ASSERT_TRUE(print_entry_1(s));
  // The menu returns before the pipe is read, since the label's 842 bytes fit into the emptied
  // pipe.
  ASSERT_TRUE(at_menu(s));
  EXPECT_EQ(testing_support::escaped(pipe.drain()),
            testing_support::escaped(example_label(kDoubleFrame)));
  EXPECT_TRUE(quits_cleanly(s));
}

// The parameter is the number of the signal to send.
class PrinterStallSignal : public ::testing::TestWithParam<int> {};

TEST_P(PrinterStallSignal, EndsTheProgramAndKeepsTheRecords) {
  TempDir dir;
  write_example_data(dir);
  StalledPipe pipe;
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  options.fd4 = pipe.write_end();
  PtySession s(options);  // the standard 30 s: the signal must end it sooner
  pipe.close_write_end();
  ASSERT_TRUE(at_menu(s));

  s.type("3");
  // A record is added before the print, so that the file can show at the end whether it was kept.
  ASSERT_TRUE(type_lines(s, {"MARY JONES", "7 ELM RD", "LAKESIDE", "", ""}, 24, "  "));
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(print_entry_1(s));
  ASSERT_TRUE(s.wait_text(1, 25, kSending));
  keep_reading(s, 200ms);  // into the blocked write
  const auto start = Clock::now();
  s.signal(GetParam());
  // Status 1 means that the program caught the signal and left by itself; one killed by the signal
  // would have no exit status.
  EXPECT_TRUE(s.exits_with(1, 3s));
  EXPECT_LE(seconds_since(start), 2.0);
  // A hangup stands for a terminal that has gone away, so handing back the screen is asked of the
  // other three signals only. The terminal's modes are checked for all four.
  if (GetParam() != SIGHUP) {
    EXPECT_TRUE(testing_support::terminal_given_back(s));
  }
  EXPECT_TRUE(s.termios_restored());
  // The new record follows the old ones as five lines, each ended by CR LF, the two empty ones
  // included.
  EXPECT_EQ(dir.read("add.dta"), testing_support::kExampleAddressFile +
                                     "MARY JONES\r\n7 ELM RD\r\nLAKESIDE\r\n\r\n\r\n");
}

// sigabbrev_np gives the name without SIG, so the tests end in TERM, INT, QUIT and HUP.
INSTANTIATE_TEST_SUITE_P(EndingSignals, PrinterStallSignal,
                         ::testing::Values(SIGTERM, SIGINT, SIGQUIT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// CUPS_SERVER leads the program to the test's own socket. The timeout must stay the last entry,
// because EndingSignalEndsTheWait changes it through back().
SessionOptions trickle_options(const TempDir& dir, const TricklingService& service) {
  SessionOptions options = testing_support::in_folder(dir);
  options.extra_env = {{"CUPS_SERVER", service.path()}, {"TAGSMITH_PRINTER_TIMEOUT", "2"}};
  return options;
}

TEST(PrintServiceTrickle, OneDeadlineForTheWholeLabel) {
  TempDir dir;
  write_example_data(dir);
  // Made before the session, whose environment needs the socket's path.
  TricklingService service(dir.file("cups.sock"));
  PtySession s(trickle_options(dir, service));
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(print_entry_1(s));
  const auto start = Clock::now();
  ASSERT_TRUE(s.wait_text(1, 25, kSending, 1s));
  // The service keeps sending a little, so a limit that began anew with each piece would never run
  // out. The message has to come after about 2 s counted over the whole label.
  ASSERT_TRUE(s.wait_text(10, 16, "Press any key to continue.", 5s));
  const double waited = seconds_since(start);
  // A little under 2 s for the same reason as in the stall test: the count starts after Enter was
  // sent.
  EXPECT_GE(waited, 1.8);
  EXPECT_LE(waited, 4.0);
  EXPECT_EQ(s.row_text(10), "         The label was not printed.");
  EXPECT_EQ(s.row_text(12), "         the print service did not take the label within 2 s");
  s.type(" ");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
}

TEST(PrintServiceTrickle, EndingSignalEndsTheWait) {
  TempDir dir;
  write_example_data(dir);
  TricklingService service(dir.file("cups.sock"));
  SessionOptions options = trickle_options(dir, service);
  // Replaces the 2 s by 30, so that an end within 1.5 s can only be the work of the signal.
  options.extra_env.back().second = "30";
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(print_entry_1(s));
  ASSERT_TRUE(s.wait_text(1, 25, kSending, 1s));
  keep_reading(s, 500ms);  // the answer is trickling
  const auto start = Clock::now();
  s.signal(SIGTERM);
  EXPECT_TRUE(s.exits_with(1, 3s));
  EXPECT_LE(seconds_since(start), 1.5);
  EXPECT_TRUE(testing_support::terminal_given_back(s));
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
  // A path in the test's folder where nothing listens, which also keeps the label away from a real
  // print service on the machine.
  options.extra_env = {{"CUPS_SERVER", dir.file("no-such-socket")}};
  PtySession s(options);
  ::close(fd);
  ASSERT_TRUE(at_menu(s));

  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  s.type("1");
  s.enter();
  // No printer timeout is set here, so the wait is a generous one.
  ASSERT_TRUE(s.wait_text(10, 16, "Press any key to continue.", std::chrono::seconds(20)))
      << s.dump();
  EXPECT_EQ(s.row_text(10), "         The label was not printed.");
  EXPECT_NE(s.row_text(12).find("print service"), std::string::npos) << s.dump();
  s.type(" ");
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(quits_cleanly(s));
  // Checked after the program has ended, so that its way out is covered too.
  EXPECT_EQ(dir.read("readonly.prn"), "untouched");
}

}  // namespace
