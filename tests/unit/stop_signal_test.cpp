// A wait on a printer or the print service ends early only through the
// stop signal its program hands it: where the signal is seen, how it ends
// the program, the pipe that wakes the wait.
#include "print/stop_signal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

#include "label/glyphs.hpp"
#include "label/label_model.hpp"
#include "print/cups/job_watchdog.hpp"
#include "print/fd_printer.hpp"

namespace tagsmith {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Stands in for the signal a program would have caught; 0 means none. It is atomic because a test
// sets it from a second thread, and shared by all tests, so each one that sets it puts it back to
// 0.
std::atomic<int> g_signal{0};
int received() { return g_signal.load(); }

// Thrown where a program would end, so that a test can see the end and which signal caused it.
struct Ended : std::runtime_error {
  explicit Ended(int sig) : std::runtime_error("ended"), signal(sig) {}
  int signal;
};

// The lambdas capture nothing and read a static instead. Each call therefore changes the wake
// descriptor for every StopSignal made before; -1 means there is none.
StopSignal stop_on(int wake_fd_read = -1) {
  static int wake = -1;
  wake = wake_fd_read;
  StopSignal stop;
  stop.received = &received;
  stop.end = [](int sig) { throw Ended(sig); };
  stop.wake_fd = [] { return wake; };
  return stop;
}

// A pipe nobody reads, already full: a printer that takes nothing.
struct StalledPrinter {
  StalledPrinter() {
    EXPECT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    // The pipe is non-blocking during this loop, so a write to the full pipe returns -1 and ends
    // it. Blocking mode is restored afterwards for the printer.
    while (::write(fds[1], block.data(), block.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) & ~O_NONBLOCK);
  }
  ~StalledPrinter() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

Label some_label() {
  LabelLines lines;
  lines[0] = line_of_bytes("JOHN SMITH");
  return make_label(double_line_glyphs, lines, lines);
}

TEST(StopSignal, WithoutOneNothingEnds) {
  const StopSignal none;
  EXPECT_EQ(none.signal(), 0);
  EXPECT_EQ(none.wake(), -1);
  EXPECT_NO_THROW(none.end_if_signalled());
}

TEST(StopSignal, ASignalThatCameEndsThePrinterBeforeItWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  g_signal = SIGHUP;
  FdPrinter printer(fds[1], 10s, stop_on());
  printer.put(some_label());
  // Caught by hand instead of with EXPECT_THROW, to check the signal it carries.
  try {
    (void)printer.deliver_label();
    ADD_FAILURE() << "the delivery did not end";
  } catch (const Ended& e) {
    EXPECT_EQ(e.signal, SIGHUP);
  }
  g_signal = 0;
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  // The read end no longer blocks and the write end is still open, so an empty pipe gives -1 at
  // once, neither hanging nor reporting its end with 0.
  char byte = 0;
  EXPECT_EQ(::read(fds[0], &byte, 1), -1);  // nothing was written
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(StopSignal, ASignalWakesAStalledPrintersWaitLongBeforeItsDeadline) {
  const StalledPrinter stalled;
  int wake[2];
  ASSERT_EQ(::pipe(wake), 0);
  FdPrinter printer(stalled.fds[1], 30s, stop_on(wake[0]));
  printer.put(some_label());
  std::thread signaller([&wake] {
    std::this_thread::sleep_for(200ms);
    // The signal is set before the byte is written, so a wait woken by the byte finds it.
    g_signal = SIGTERM;
    const char byte = 1;
    EXPECT_EQ(::write(wake[1], &byte, 1), 1);
  });
  const auto start = Clock::now();
  EXPECT_THROW((void)printer.deliver_label(), Ended);
  EXPECT_LT(Clock::now() - start, 5s);
  // Joined before the signal is reset and the pipe closed, since the thread uses both.
  signaller.join();
  g_signal = 0;
  ::close(wake[0]);
  ::close(wake[1]);
}

TEST(StopSignal, TheJobWatchdogFiresOnASignalNotAsATimeOut) {
  g_signal = SIGTERM;
  const JobWatchdog watchdog(30s, stop_on());
  // The loop gives up after 5 s, well short of the 30 s deadline, so firing within it can only
  // come from the signal.
  const auto start = Clock::now();
  while (!watchdog.fired() && Clock::now() - start < 5s) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watchdog.fired());
  EXPECT_FALSE(watchdog.timed_out());
  g_signal = 0;
}

TEST(StopSignal, WithoutASignalTheJobWatchdogWaitsForItsDeadline) {
  const JobWatchdog watchdog(30s, stop_on());
  std::this_thread::sleep_for(150ms);  // three of its looks
  EXPECT_FALSE(watchdog.fired());
}

}  // namespace
}  // namespace tagsmith
