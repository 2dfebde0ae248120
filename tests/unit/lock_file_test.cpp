// The lock file that keeps saves apart across machines: made by the save
// and removed after it; broken only when its maker is provably gone (this
// very machine and boot), when it is older than the bound by the folder's
// own clock, or when it cannot be judged and does not change; kept fresh
// by its holder, who learns before it writes that it lost it. The waits
// run on a clock whose sleeps take no time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "store/datafiles.hpp"
#include "store/file_lock.hpp"
#include "store/lock_holder.hpp"
#include "store/paths.hpp"
#include "support/fake_clock.hpp"
#include "support/records.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::file_exists;
using testing_support::read_file;
using testing_support::ScopedFakeClock;
using testing_support::ScopedTempDir;
using testing_support::write_file;

constexpr const char* kLockFile = ".add.dta.lockfile";
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Returns the pid of a child that has already ended. waitpid reaps it; until then it would remain
// as a zombie and its pid would still count as existing.
long gone_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::string note_of(const tagsmith::LockHolder& maker, const std::string& host = "elsewhere") {
  return tagsmith::holder_text(maker) + " " + host + " " + kToken + "\n";
}

// The file's time, `seconds` before now (negative: ahead of now).
void age(const char* name, double seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec -
                  static_cast<long long>(seconds * 1e9);
  const timespec then{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  const timespec times[2] = {then, then};
  ASSERT_EQ(::utimensat(AT_FDCWD, name, times, AT_SYMLINK_NOFOLLOW), 0);
}

// Saves one record through AddressBook, which takes the lock on the way.
bool saves() {
  tagsmith::AddressBook book;
  book.records()[0] = testing_support::make_form({"A\n", "\n", "\n", "\n", "\n"});
  return book.save(0).saved;
}

TEST(LockFile, MadeForTheSaveNamingThisMachineAndRemovedAfter) {
  ScopedTempDir dir;
  {
    auto lock = tagsmith::FileLock::take("add.dta");
    ASSERT_TRUE(lock) << lock.error().message;
    const std::string note = read_file(kLockFile);
    EXPECT_EQ(note.rfind(tagsmith::holder_text(tagsmith::this_process(".")) + " " +
                             tagsmith::host_name() + " ",
                         0),
              0u)
        << note;
    EXPECT_TRUE(lock->still_held());
  }
  EXPECT_FALSE(file_exists(kLockFile));
}

TEST(LockFile, TheMachineIsItsMachineIdAndBoot) {
  const std::string machine = read_file("/etc/machine-id");
  std::string boot = read_file("/proc/sys/kernel/random/boot_id");
  ASSERT_FALSE(machine.empty()) << "/etc/machine-id";
  std::string expected;
  for (const char c : machine + boot) {
    if (std::isxdigit(static_cast<unsigned char>(c))) expected.push_back(c);
  }
  EXPECT_EQ(tagsmith::this_machine(), expected);
  EXPECT_EQ(tagsmith::this_machine().size(), 64u);
}

struct LeftCase {
  const char* name;
  std::string note;
  double age;  // of the file, in seconds, by the folder's clock
  bool broken;
};

class LeftLock : public ::testing::TestWithParam<LeftCase> {};

TEST_P(LeftLock, BrokenOnlyWhenItsMakerIsProvablyGoneOrItIsOld) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  write_file(kLockFile, GetParam().note);
  age(kLockFile, GetParam().age);
  const auto start = std::chrono::steady_clock::now();
  if (GetParam().broken) {
    EXPECT_TRUE(saves());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_LT(ScopedFakeClock::slept(), std::chrono::seconds(1)) << "broken at once";
    EXPECT_FALSE(file_exists(kLockFile));
  } else {
    const auto lock = tagsmith::FileLock::take("add.dta");
    ASSERT_FALSE(lock);
    EXPECT_EQ(
        lock.error().message,
        "lock: another program keeps add.dta locked: .add.dta.lockfile names elsewhere, "
        "process " +
            std::to_string(
                tagsmith::parse_maker(GetParam().note.substr(0, GetParam().note.find(' ')))->pid) +
            ", written 1 s ago; if no program there is saving add.dta, remove "
            ".add.dta.lockfile");
    EXPECT_EQ(read_file(kLockFile), GetParam().note);
    EXPECT_FALSE(file_exists("add.dta"));
    // The fake clock runs on with the real one, which the sleeps add to.
    const auto waited = ScopedFakeClock::slept() + (std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited, std::chrono::seconds(10)) << "one wait of 10 s";
    EXPECT_LT(waited, std::chrono::seconds(11));
  }
}

tagsmith::LockHolder dead_here() {
  tagsmith::LockHolder maker = tagsmith::this_process();
  maker.pid = gone_pid();
  return maker;
}

tagsmith::LockHolder elsewhere() {
  tagsmith::LockHolder maker = tagsmith::this_process();
  maker.machine = "a1b2c3d4e5f60718293a4b5c6d7e8f90" + maker.machine.substr(32);
  return maker;
}

// Another machine called as this one is, in a first PID namespace of the
// same number, whose process id no process here has.
tagsmith::LockHolder same_host_name_elsewhere() {
  tagsmith::LockHolder maker = elsewhere();
  maker.pid = gone_pid();
  return maker;
}

// This machine before it last booted: its processes are all gone, but a
// process id says nothing across boots.
tagsmith::LockHolder before_the_boot() {
  tagsmith::LockHolder maker = tagsmith::this_process();
  maker.machine = maker.machine.substr(0, 32) + "ffffffffffffffffffffffffffffffff";
  maker.pid = gone_pid();
  return maker;
}

INSTANTIATE_TEST_SUITE_P(
    Left, LeftLock,
    ::testing::Values(LeftCase{"OfAProcessGoneHere", note_of(dead_here()), 0, true},
                      LeftCase{"OfAnotherMachineAndOld", note_of(elsewhere()), 40, true},
                      LeftCase{"WithoutANoteAndOld", "", 5, true},
                      LeftCase{"FreedByOneThatCouldNotRemoveIt", "free\n", 0, true},
                      LeftCase{"OfAnotherMachineAndRecent", note_of(elsewhere()), 1.2, false},
                      LeftCase{"OfThisMachineBeforeItsBoot", note_of(before_the_boot()), 1.2,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// The host name in a note is for people: a note of another machine that
// is called as this one is, of a process id no process here has, is not
// taken for a crash of this machine's.
TEST(LockFile, AFreshLockOfAnotherMachineOfTheSameHostNameIsKept) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  const std::string note = note_of(same_host_name_elsewhere(), tagsmith::host_name());
  write_file(kLockFile, note);
  EXPECT_FALSE(saves());
  EXPECT_EQ(read_file(kLockFile), note);
  EXPECT_FALSE(file_exists("add.dta"));
}

// A lock file that cannot be judged never blocks for ever: unchanged for
// kUnchangedLockSeconds of the wait, it is broken.
struct UnjudgedCase {
  const char* name;
  void (*plant)();
};

class UnjudgedLock : public ::testing::TestWithParam<UnjudgedCase> {};

TEST_P(UnjudgedLock, IsBrokenWhenItDoesNotChangeThroughTheWait) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  GetParam().plant();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(saves());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // The fake clock runs on with the real one, which the sleeps add to.
  const auto waited = ScopedFakeClock::slept() + (std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited, std::chrono::seconds(tagsmith::kUnchangedLockSeconds));
  EXPECT_LT(waited, std::chrono::seconds(tagsmith::kLockWaitSeconds));
  struct stat st {};
  EXPECT_NE(::lstat(kLockFile, &st), 0) << "the planted one is gone";
  EXPECT_EQ(read_file("add.dta"), "A\r\n\r\n\r\n\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Planted, UnjudgedLock,
    ::testing::Values(UnjudgedCase{"AheadOfTheFoldersClockByAnHour",
                                   [] {
                                     write_file(kLockFile, note_of(elsewhere()));
                                     age(kLockFile, -3600);
                                   }},
                      UnjudgedCase{"AheadByAYear",
                                   [] {
                                     write_file(kLockFile, note_of(elsewhere()));
                                     age(kLockFile, -365.0 * 86400);
                                   }},
                      UnjudgedCase{"ADanglingSymbolicLink",
                                   [] { ASSERT_EQ(::symlink("nowhere", kLockFile), 0); }},
                      UnjudgedCase{"AnEmptyDirectory",
                                   [] { ASSERT_EQ(::mkdir(kLockFile, 0755), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A command's locks share one wait: a second lock after a first one that
// waited in vain waits no more.
TEST(LockWait, ACommandWaitsOnceWhateverItLocks) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  const auto start = std::chrono::steady_clock::now();
  // The fake clock runs on with the real one, which the sleeps add to.
  auto waited = [&start] {
    return ScopedFakeClock::slept() + (std::chrono::steady_clock::now() - start);
  };
  write_file(kLockFile, note_of(elsewhere()));
  tagsmith::LockWait command(tagsmith::LockWait::Scope::whole_command);
  EXPECT_FALSE(tagsmith::FileLock::take("add.dta", true, command));
  EXPECT_FALSE(tagsmith::FileLock::take("add.dta", true, command));
  EXPECT_GE(waited(), std::chrono::seconds(10));
  EXPECT_LT(waited(), std::chrono::seconds(11)) << "the second lock waited no more";
  tagsmith::LockWait each;
  EXPECT_FALSE(tagsmith::FileLock::take("add.dta", true, each));
  EXPECT_FALSE(tagsmith::FileLock::take("add.dta", true, each));
  EXPECT_GE(waited(), std::chrono::seconds(30)) << "10 s for each";
}

TEST(LockWait, TellsOnceThatItWaitsAndOnlyWhenItDoes) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  std::vector<std::string> told;
  tagsmith::LockWait wait(tagsmith::LockWait::Scope::each_lock,
                          [&told](const std::string& file) { told.push_back(file); });
  EXPECT_TRUE(tagsmith::FileLock::take("add.dta", true, wait));
  EXPECT_TRUE(told.empty());
  write_file(kLockFile, note_of(elsewhere()));
  EXPECT_FALSE(tagsmith::FileLock::take("add.dta", true, wait));
  EXPECT_EQ(told, std::vector<std::string>{"add.dta"});
}

// The holder keeps its note fresh on the folder's clock however long it
// holds the lock.
TEST(LockFile, TheHolderRefreshesItsNote) {
  ScopedTempDir dir;
  auto lock = tagsmith::FileLock::take("add.dta");
  ASSERT_TRUE(lock) << lock.error().message;
  age(kLockFile, 40);
  std::this_thread::sleep_for(std::chrono::milliseconds(tagsmith::kRefreshSeconds * 1000 + 600));
  struct stat st {};
  ASSERT_EQ(::stat(kLockFile, &st), 0);
  EXPECT_GT(st.st_mtime, std::time(nullptr) - 5) << "rewritten since it was aged";
  EXPECT_TRUE(lock->still_held());
}

// A lock broken and taken by another is known as lost, whether the name
// now holds another's note or nothing.
TEST(LockFile, AHolderLearnsItLostItsLock) {
  ScopedTempDir dir;
  for (const bool another_took_it : {false, true}) {
    SCOPED_TRACE(another_took_it ? "another holds it now" : "nobody holds it now");
    auto lock = tagsmith::FileLock::take("add.dta");
    ASSERT_TRUE(lock) << lock.error().message;
    ASSERT_EQ(::rename(kLockFile, ".add.dta.lockfile-broken-1"), 0);
    if (another_took_it) write_file(kLockFile, note_of(elsewhere()));
    EXPECT_FALSE(lock->still_held());
    ::unlink(".add.dta.lockfile-broken-1");
    ::unlink(kLockFile);
  }
}

}  // namespace

namespace {

// Before the address list, the menu program looks at add.dta again: a lock
// it could not get within the wait is said, not passed over.
TEST(LockWait, ALookAtTheFileThatCouldNotGetTheLockSaysSo) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  write_file("add.dta", "A\r\n\r\n\r\n\r\n\r\n");
  tagsmith::AddressBook book;
  ASSERT_TRUE(book.load().unlocked.empty());
  write_file(".add.dta.lock", "");  // as every save leaves it
  write_file(kLockFile, note_of(elsewhere()));
  const tagsmith::AddressReload busy = book.reload();
  EXPECT_FALSE(busy.unlocked.empty()) << "the look went ahead without a word";
  EXPECT_FALSE(busy.changed);
  ASSERT_EQ(::unlink(kLockFile), 0);
  EXPECT_TRUE(book.reload().unlocked.empty()) << "a free lock is nothing to tell";
}

}  // namespace

namespace {

// A lock file whose note has not shown yet is a holder on a slow share
// until it is older than a crash would leave it; then it is broken.
TEST(LockFile, AnEmptyLockFileIsBrokenOnlyWhenOlderThanASlowShareExplains) {
  ScopedTempDir dir;
  const ScopedFakeClock clock;
  write_file(".add.dta.lock", "");
  write_file(kLockFile, "");
  age(kLockFile, 3);
  EXPECT_FALSE(saves()) << "a note three seconds late is a slow share, not a crash";
  age(kLockFile, 7);
  EXPECT_TRUE(saves());
  EXPECT_EQ(read_file("add.dta"), "A\r\n\r\n\r\n\r\n\r\n");
}

}  // namespace
