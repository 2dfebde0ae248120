// The lock file that keeps saves apart across machines: made by the save
// and removed after it, broken only when its maker is provably gone or it
// is older than the bound.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>

#include "store/datafiles.hpp"
#include "store/file_lock.hpp"
#include "store/maker.hpp"
#include "support/records.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::file_exists;
using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;

// Tests the lock file next to add.dta from both ends: a lock taken normally must carry its maker's
// note and vanish on release, and a lock left behind must be broken or respected according to its
// note and age. The LeftLock cases write a note, backdate the file and then either save through it
// or expect FileLock::take to give up.
constexpr const char* kLockFile = ".add.dta.lockfile";

// Returns the pid of a child that has already ended. waitpid reaps it; until then it would remain
// as a zombie and its pid would still count as existing.
long gone_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Builds a note in the order maker, time in seconds, 32 hex digits. The age is taken off the
// present time, so it is independent of the file's own timestamp.
std::string note_of(const tagsmith::Maker& maker, long long age_seconds) {
  return tagsmith::maker_text(maker) + " " +
         std::to_string(static_cast<long long>(std::time(nullptr)) - age_seconds) +
         " 0123456789abcdef0123456789abcdef\n";
}

void age(const char* name, long long seconds) {
  const timeval then{static_cast<time_t>(std::time(nullptr) - seconds), 0};
  const timeval times[2] = {then, then};
  ASSERT_EQ(::utimes(name, times), 0);
}

// Saves one record through AddressBook, which takes the lock on the way.
bool saves() {
  tagsmith::AddressBook book;
  book.records()[0] = testing_support::make_form({"A\n", "\n", "\n", "\n", "\n"});
  return book.save(0).saved;
}

TEST(LockFile, MadeForTheSaveAndRemovedAfter) {
  ScopedTempDir dir;
  {
    auto lock = tagsmith::FileLock::take("add.dta");
    ASSERT_TRUE(lock) << lock.error().message;
    const std::string note = read_file(kLockFile);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(note.rfind(tagsmith::maker_text(tagsmith::this_process()) + " ", 0), 0u) << note;
  }
  EXPECT_FALSE(file_exists(kLockFile));
}

struct LeftCase {
  const char* name;
  std::string note;
  long long age;  // of the file, in seconds
  bool broken;
};

class LeftLock : public ::testing::TestWithParam<LeftCase> {};

TEST_P(LeftLock, BrokenOnlyWhenItsMakerIsProvablyGoneOrItIsOld) {
  ScopedTempDir dir;
  write_file(kLockFile, GetParam().note);
  // Has to follow write_file, since writing sets the modification time to now.
  age(kLockFile, GetParam().age);
  const auto start = std::chrono::steady_clock::now();
  if (GetParam().broken) {
    EXPECT_TRUE(saves());
    // The bound makes sure a breakable lock does not hold up the save for long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(file_exists(kLockFile));
  } else {
    const auto lock = tagsmith::FileLock::take("add.dta");
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().message, "lock: another program keeps add.dta locked");
    // A respected lock must stay byte for byte as its maker left it.
    EXPECT_EQ(read_file(kLockFile), GetParam().note);
    EXPECT_FALSE(file_exists("add.dta"));
  }
}

tagsmith::Maker dead_here() {
  tagsmith::Maker maker = tagsmith::this_process();
  maker.pid = gone_pid();
  return maker;
}

// Keeps this process's live pid and changes only the host, so the pid says nothing here and age
// decides: the cases expect 40 seconds to break the lock and 1 second not to.
tagsmith::Maker elsewhere() {
  tagsmith::Maker maker = tagsmith::this_process();
  maker.host = "another_machine";
  return maker;
}

INSTANTIATE_TEST_SUITE_P(
    Left, LeftLock,
    ::testing::Values(LeftCase{"OfAProcessGoneHere", note_of(dead_here(), 0), 0, true},
                      LeftCase{"OfAnotherMachineAndOld", note_of(elsewhere(), 40), 40, true},
                      LeftCase{"WithoutANoteAndOld", "", 5, true},
                      LeftCase{"FreedByOneThatCouldNotRemoveIt", "free\n", 0, true},
                      LeftCase{"OfAnotherMachineAndRecent", note_of(elsewhere(), 1), 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
