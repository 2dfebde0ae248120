// Every signal whose default action ends the process, sent while a record
// is half typed on the label entry screen after one was completed: the
// terminal is given back and the completed record is on disk. Signals that
// end a process quietly end the program with status 1; crash signals give
// the terminal back and then kill the program with the same signal.

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::Lines;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::type_lines;

const std::string kOldAddresses = "OLD NAME\r\nOLD STREET\r\n\r\n\r\n\r\n";
const Lines kRecord = {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "OH 45001", ""};
const std::string kRecordOnDisk = "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\nOH 45001\r\n\r\n";

struct SignalCase {
  const char* name;
  int sig;
  bool crash;  // dies of the signal instead of ending with status 1
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases = {
      {"SIGHUP", SIGHUP, false},       {"SIGINT", SIGINT, false},       {"SIGQUIT", SIGQUIT, false},
      {"SIGTERM", SIGTERM, false},     {"SIGUSR1", SIGUSR1, false},     {"SIGUSR2", SIGUSR2, false},
      {"SIGALRM", SIGALRM, false},     {"SIGVTALRM", SIGVTALRM, false}, {"SIGPROF", SIGPROF, false},
      {"SIGXCPU", SIGXCPU, false},     {"SIGPWR", SIGPWR, false},       {"SIGIO", SIGIO, false},
      {"SIGSTKFLT", SIGSTKFLT, false}, {"SIGSEGV", SIGSEGV, true},      {"SIGBUS", SIGBUS, true},
      {"SIGILL", SIGILL, true},        {"SIGFPE", SIGFPE, true},        {"SIGABRT", SIGABRT, true},
      {"SIGTRAP", SIGTRAP, true},      {"SIGSYS", SIGSYS, true},
  };
  cases.push_back({"SIGRTMIN", SIGRTMIN, false});
  cases.push_back({"SIGRTMAX", SIGRTMAX, false});
  return cases;
}

class EveryEndingSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EveryEndingSignal, TerminalGivenBackCompletedRecordOnDisk) {
  const SignalCase& c = GetParam();
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", kOldAddresses);
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  PtySession s(options);
  ASSERT_TRUE(testing_support::at_menu(s));
  s.type("3");
  ASSERT_TRUE(s.wait_text(10, 23, "Number of Labels in File 1"));
  ASSERT_TRUE(type_lines(s, kRecord, 24, "  "));
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("y");
  ASSERT_TRUE(s.wait_text(10, 23, "Number of Labels in File 2"));
  s.type("MARY");
  ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1  MARY", 28, 5));

  s.signal(c.sig);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << "still running after " << c.name;
  if (c.crash) {
    EXPECT_FALSE(status->exited) << testing_support::describe(*status);
    EXPECT_EQ(status->signal, c.sig) << testing_support::describe(*status);
  } else {
    EXPECT_TRUE(status->exited && status->code == 1) << testing_support::describe(*status);
  }
  EXPECT_TRUE(testing_support::terminal_given_back(s));
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(kOldAddresses + kRecordOnDisk));
}

INSTANTIATE_TEST_SUITE_P(AtTheLabelScreen, EveryEndingSignal, ::testing::ValuesIn(signal_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
