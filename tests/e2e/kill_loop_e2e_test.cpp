// kill -9 at random moments while records are typed and saved, with fsync
// slowed so that many kills land inside a save: the address file is always
// whole records, holds every record whose save the screen had moved past,
// and temporary files of killed saves do not pile up. Also with the program
// in a PID namespace of its own, where it has the same process id each run.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::Lines;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;
using namespace std::chrono_literals;

// The shim is loaded before the sanitizer runtime of a sanitizer build,
// which must be told that this is intended.
class ShimFriendlySanitizer {
 public:
  ShimFriendlySanitizer() {
    const char* old = std::getenv("ASAN_OPTIONS");
    if (old != nullptr) saved_ = old;
    had_ = old != nullptr;
    const std::string value = (had_ ? saved_ + ":" : std::string()) + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", value.c_str(), 1);
  }
  ~ShimFriendlySanitizer() {
    if (had_) {
      ::setenv("ASAN_OPTIONS", saved_.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
  }
  ShimFriendlySanitizer(const ShimFriendlySanitizer&) = delete;
  ShimFriendlySanitizer& operator=(const ShimFriendlySanitizer&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// The program's process, seen from here: itself, or the one child of the
// `unshare` that started it.
pid_t program_process(pid_t session) {
  std::ifstream children("/proc/" + std::to_string(session) + "/task/" + std::to_string(session) +
                         "/children");
  pid_t child = 0;
  if (children >> child) return child;
  return -1;
}

// Dead (a zombie, or gone): nothing more of it reaches the disk.
bool dead(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
         text[close + 2] == 'X';
}

// What the label screen shows has been saved: the record screen numbered N
// comes after the save of record N - 1, and the question after the save of
// the record just typed. -1 when no record screen is shown.
int last_saved_index(const PtySession& s) {
  const std::string count_line = s.row_text(23);
  const std::string label = "Number of Labels in File ";
  const auto at = count_line.find(label);
  if (at == std::string::npos) return -1;
  const int shown =
      static_cast<int>(std::strtol(count_line.c_str() + at + label.size(), nullptr, 10));
  const bool asked = s.row_text(21).find("Enter another Label Y/N") != std::string::npos;
  return asked ? shown : shown - 1;
}

struct Loop {
  int runs;
  std::vector<std::string> prefix;  // run the program under this command
};

void kill_loop(const Loop& loop) {
  const ShimFriendlySanitizer sanitizer;
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<Lines> expected;  // what the file must hold, in order
  int kills_in_saves = 0;       // a save's temporary file was left: the kill came inside it
  int total_added = 0;
  std::set<std::string> leftovers_before;
  for (int run = 0; run < loop.runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (expected.size() > 30) {
      dir.write("add.dta", "");
      expected.clear();
    }
    const int base = expected.empty() ? 0 : static_cast<int>(expected.size()) - 1;
    SessionOptions options;
    options.cwd = dir.path();
    options.program = loop.prefix.empty() ? TAGSMT32_PATH : loop.prefix.front();
    for (std::size_t i = 1; i < loop.prefix.size(); ++i) options.args.push_back(loop.prefix[i]);
    if (!loop.prefix.empty()) options.args.push_back(TAGSMT32_PATH);
    options.extra_env = {{"LD_PRELOAD", SLOW_FSYNC_SHIM}, {"TAGSMITH_FSYNC_DELAY_US", "2000"}};
    PtySession s(options);
    // The menu drawn is enough; waiting for quiet would slow every run.
    ASSERT_TRUE(
        s.wait_until([&] { return s.row_text(18).find("Enter your choice:") != std::string::npos; },
                     "the menu", 5s, 0ms));
    const pid_t program = loop.prefix.empty() ? s.pid() : program_process(s.pid());
    ASSERT_GT(program, 0);

    // A burst of records typed ahead; the kill comes while they are saved.
    std::vector<Lines> typed;
    std::string keys = "3";
    for (int i = 0; i < 4; ++i) {
      typed.push_back(
          testing_support::named_record("R" + std::to_string(run) + "-" + std::to_string(i)));
      keys += typed.back()[0] + "\r\r\r\r\ry";
    }
    s.type(keys);
    const auto delay = std::chrono::milliseconds(random() % 30);
    (void)s.wait_until([] { return false; }, "a random moment", delay, 0ms);
    const int saved_index = last_saved_index(s);
    ::kill(loop.prefix.empty() ? s.pid() : -s.pid(), SIGKILL);
    const auto status = s.wait_exit(5s);
    ASSERT_TRUE(status.has_value());
    for (int i = 0; i < 500 && !dead(program); ++i) ::usleep(1000);
    ASSERT_TRUE(dead(program));

    // No file yet when no save ever began.
    const std::string bytes = dir.exists("add.dta") ? dir.read("add.dta") : "";
    const auto records = testing_support::address_records(bytes);
    ASSERT_TRUE(records.has_value()) << testing_support::escaped(bytes);
    if (expected.empty() && !records->empty())
      expected.push_back(testing_support::named_record(""));
    // The records before this run, then a prefix of those typed in it.
    ASSERT_GE(records->size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) ASSERT_EQ((*records)[r], expected[r]);
    const std::size_t added = records->size() - expected.size();
    ASSERT_LE(added, typed.size());
    for (std::size_t i = 0; i < added; ++i) ASSERT_EQ((*records)[expected.size() + i], typed[i]);
    if (saved_index > base) {
      EXPECT_GE(static_cast<int>(added), saved_index - base)
          << "a record the screen had moved past was lost";
    }
    expected = *records;
    // A kill leaves one temporary file at most: a save removes those of
    // killed saves before it makes one of its own (taking the lock makes
    // one too), so a run that saved a record kept none of earlier runs.
    const auto leftovers = testing_support::save_leftovers(dir.path());
    std::string names;
    for (const std::string& name : leftovers) names += " " + name;
    EXPECT_LE(leftovers.size(), 1u) << "run " << run << " left:" << names;
    if (added > 0) {
      for (const std::string& name : leftovers) {
        EXPECT_EQ(leftovers_before.count(name), 0u)
            << "run " << run << " saved and kept " << name << " of an earlier run";
      }
    }
    if (!leftovers.empty() && leftovers != leftovers_before) ++kills_in_saves;
    total_added += static_cast<int>(added);
    leftovers_before = leftovers;
  }
  std::cout << "[ figures  ] " << loop.runs << " kills, " << kills_in_saves
            << " of them inside a save; " << total_added << " records on disk\n";
  // The loop is only worth its time when kills do land in saves.
  EXPECT_GE(kills_in_saves, loop.runs / 10);
}

// Why a new PID namespace cannot be had here, or "" when it can.
std::string pid_namespace_unavailable() {
  int report[2];
  if (::pipe(report) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    const int error = ::unshare(CLONE_NEWPID) == 0 ? 0 : errno;
    [[maybe_unused]] const auto n = ::write(report[1], &error, sizeof error);
    ::_exit(0);
  }
  ::close(report[1]);
  int error = EIO;
  [[maybe_unused]] const auto n = ::read(report[0], &error, sizeof error);
  ::close(report[0]);
  ::waitpid(pid, nullptr, 0);
  return error == 0 ? "" : std::string("unshare(CLONE_NEWPID): ") + std::strerror(error);
}

TEST(KillLoopE2E, EveryCompletedRecordSurvivesAKill) { kill_loop({200, {}}); }

// In a PID namespace of its own the program is process 1 on every run.
TEST(KillLoopE2E, EveryCompletedRecordSurvivesAKillInAPidNamespace) {
  const std::string unavailable = pid_namespace_unavailable();
  if (!unavailable.empty())
    GTEST_SKIP() << "no PID namespace here (" << unavailable << "): not run";
  kill_loop({100, {"/usr/bin/unshare", "-p", "--fork", "--kill-child"}});
}

}  // namespace
