// The store on a folder that other programs share: a save re-reads the file
// under its lock and puts our records after those saved meanwhile; a look
// between screens takes the file's records in; what killed saves leave
// behind is cleared or completed; what a failed save leaves in memory is
// known at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/address_record.hpp"
#include "store/datafiles.hpp"
#include "store/file_lock.hpp"
#include "store/file_ops.hpp"
#include "store/lock_holder.hpp"
#include "store/recovery_copy.hpp"
#include "support/folder_files.hpp"
#include "support/records.hpp"
#include "support/scoped_file_ops.hpp"
#include "support/temp_dir.hpp"

namespace {

using tagsmith::AddressRecord;
using testing_support::make_form;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;

AddressRecord named(const std::string& name) {
  return make_form({name + "\n", "\n", "\n", "\n", "\n"});
}

// add.dta with these records, each holding only its first line.
std::string records_on_disk(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (const std::string& name : names) lines.insert(lines.end(), {name, "", "", "", ""});
  return testing_support::on_disk(lines);
}

std::vector<std::string> first_lines(const AddressRecord* addresses, int total) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(total) + 1);
  for (int r = 0; r <= total; ++r) {
    std::string line = addresses[r].line1;
    line.pop_back();
    names.push_back(line);
  }
  return names;
}

std::vector<std::string> numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- A save after another program's -----------------------------------------

struct MergeCase {
  const char* name;
  std::vector<std::string> loaded;     // add.dta when this program loaded it
  std::vector<std::string> meanwhile;  // what another program left in it
  std::vector<std::string> ours;       // records this program then added
  std::vector<std::string> written;    // add.dta after our save, and our table
  std::vector<std::string> left_out;
  bool taken_in;
};

std::vector<MergeCase> merge_cases() {
  return {
      {"nobody else saved", {"A", "B"}, {"A", "B"}, {"X", "Y"}, {"A", "B", "X", "Y"}, {}, false},
      {"another added two", {"A"}, {"A", "O1", "O2"}, {"X"}, {"A", "O1", "O2", "X"}, {}, true},
      {"another removed one", {"A", "B", "C"}, {"A", "C"}, {"X"}, {"A", "C", "X"}, {}, true},
      {"from an empty file", {}, {"", "O1"}, {"X"}, {"", "O1", "X"}, {}, true},
      {"the file filled up meanwhile",
       {"A"},
       numbered("O", 39),
       {"X", "Y"},
       numbered("O", 39) + std::vector<std::string>{"X"},
       {"Y"},
       true},
      {"the file is longer than the table",
       {"A"},
       numbered("O", 41),
       {"X"},
       numbered("O", 40),
       {"X"},
       true},
  };
}

TEST(SharedSave, OurRecordsGoAfterThoseSavedMeanwhile) {
  for (const MergeCase& c : merge_cases()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("add.dta", records_on_disk(c.loaded));
    tagsmith::AddressBook book;
    AddressRecord* addresses = book.records();
    int total = book.load().last_index;
    write_file("add.dta", records_on_disk(c.meanwhile));
    for (const std::string& name : c.ours) addresses[++total] = named(name);
    const tagsmith::AddressSave result = book.save(total);
    EXPECT_EQ(result.taken_in, c.taken_in);
    EXPECT_EQ(result.left_out, c.left_out);
    EXPECT_EQ(result.saved, c.left_out.empty());
    EXPECT_FALSE(result.backed_up);
    if (c.meanwhile.size() <= 40) {
      EXPECT_EQ(read_file("add.dta"), records_on_disk(c.written));
    } else {
      EXPECT_EQ(read_file("add.dta"), records_on_disk(c.meanwhile)) << "never written shorter";
    }
    EXPECT_EQ(first_lines(addresses, result.last_index), c.written);
  }
}

// Records whose save failed are still ours: the next save puts them, with
// the new one, after those another program saved in between.
TEST(SharedSave, RecordsOfAFailedSaveGoOutWithTheNext) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"A"}));
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  int total = book.load().last_index;
  addresses[++total] = named("X");
  {
    tagsmith::FileOps failing = tagsmith::system_file_ops();
    failing.fsync = [](int) {
      errno = EIO;
      return -1;
    };
    const testing_support::ScopedFileOps ops(failing);
    const tagsmith::AddressSave result = book.save(total);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.reason, std::string("fsync: ") + std::strerror(EIO));
  }
  const std::vector<tagsmith::Unsaved> after_failure = book.unsaved_work();
  ASSERT_EQ(after_failure.size(), 1u);
  EXPECT_EQ(after_failure[0].file, "add.dta");
  EXPECT_EQ(after_failure[0].records, 1);

  write_file("add.dta", records_on_disk({"A", "O"}));
  addresses[++total] = named("Y");
  const tagsmith::AddressSave result = book.save(total);
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"A", "O", "X", "Y"}));
  EXPECT_EQ(result.last_index, 3);
  EXPECT_TRUE(book.unsaved_work().empty());
}

// Between screens the table becomes the file's records, with ours that are
// not saved yet after them.
TEST(SharedSave, ReloadTakesTheFileInAndKeepsOursUnsaved) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"A"}));
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  int total = book.load().last_index;

  tagsmith::AddressReload same = book.reload();
  EXPECT_FALSE(same.changed);
  EXPECT_EQ(same.last_index, 0);

  addresses[++total] = named("UNSAVED");  // as after a failed save
  write_file("add.dta", records_on_disk({"A", "O1", "O2"}));
  book.set_last(total);
  const tagsmith::AddressReload changed = book.reload();
  EXPECT_TRUE(changed.changed);
  EXPECT_EQ(changed.last_index, 3);
  EXPECT_EQ(first_lines(addresses, changed.last_index),
            (std::vector<std::string>{"A", "O1", "O2", "UNSAVED"}));
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"A", "O1", "O2"})) << "a look writes nothing";
}

// Another program holds the lock for its save: ours waits for it and then
// starts from what it wrote.
TEST(SharedSave, SaveWaitsForTheLockAndRereads) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"A"}));
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  int total = book.load().last_index;
  addresses[++total] = named("X");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto lock = tagsmith::FileLock::take("add.dta");
    [[maybe_unused]] const auto n = ::write(ready[1], lock ? "y" : "n", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    write_file("add.dta", records_on_disk({"A", "O"}));
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');
  const auto start = std::chrono::steady_clock::now();
  const tagsmith::AddressSave result = book.save(total);
  const auto waited = std::chrono::steady_clock::now() - start;
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"A", "O", "X"}));
}

// --- A rewrite of the whole table --------------------------------------------

struct RewriteCase {
  const char* name;
  std::string loaded;     // add.dta when this program loaded it
  std::string meanwhile;  // add.dta when the rewrite takes the lock
  std::vector<std::string> table;
  bool replaced;
};

std::vector<RewriteCase> rewrite_cases() {
  const std::string ab = records_on_disk({"A", "B"});
  return {
      {"unchanged", ab, ab, {"B"}, true},
      {"unchanged, to nothing", ab, ab, {}, true},
      {"an empty file, unchanged", "", "", {"X"}, true},
      {"another added one", ab, records_on_disk({"A", "B", "O"}), {"B"}, false},
      {"another removed one", ab, records_on_disk({"A"}), {"B"}, false},
      {"another changed a line", ab, records_on_disk({"A", "Z"}), {"B"}, false},
      {"another emptied it", ab, "", {"B"}, false},
      {"another wrote a blank record into the empty file", "", records_on_disk({""}), {"X"}, false},
      {"another wrote after the Ctrl-Z", ab, ab + "\x1A" + "NOTES\r\n", {"B"}, false},
  };
}

TEST(SharedRewrite, ReplacesOnlyWhatWasLoaded) {
  for (const RewriteCase& c : rewrite_cases()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("add.dta", c.loaded);
    tagsmith::AddressBook book;
    const tagsmith::AddressLoad load = book.load();
    write_file("add.dta", c.meanwhile);
    AddressRecord table[tagsmith::kTableSlots];
    for (std::size_t i = 0; i < c.table.size(); ++i) table[i] = named(c.table[i]);
    const int last_index = static_cast<int>(c.table.size()) - 1;
    const tagsmith::AddressSave result = book.replace_if_unchanged(table, last_index, load);
    EXPECT_EQ(result.saved, c.replaced);
    EXPECT_EQ(result.changed_meanwhile, !c.replaced);
    EXPECT_EQ(result.reason, c.replaced ? "" : "add.dta changed since it was read");
    EXPECT_FALSE(result.taken_in);
    EXPECT_EQ(read_file("add.dta"), c.replaced ? records_on_disk(c.table) : c.meanwhile);
    EXPECT_EQ(testing_support::names_in(".", true),
              (std::set<std::string>{"add.dta", ".add.dta.lock"}))
        << "no backup, no temporary file";
  }
}

// The check and the write share the lock: a save by another program that
// lands while ours waits for it is seen, and ours writes nothing.
TEST(SharedRewrite, AChangeWhileWaitingForTheLockIsRefused) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"A", "B"}));
  tagsmith::AddressBook book;
  const tagsmith::AddressLoad load = book.load();
  AddressRecord table[tagsmith::kTableSlots];
  table[0] = named("B");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto lock = tagsmith::FileLock::take("add.dta");
    [[maybe_unused]] const auto n = ::write(ready[1], lock ? "y" : "n", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    write_file("add.dta", records_on_disk({"A", "B", "O"}));
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');
  const auto start = std::chrono::steady_clock::now();
  const tagsmith::AddressSave result = book.replace_if_unchanged(table, 0, load);
  const auto waited = std::chrono::steady_clock::now() - start;
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_TRUE(result.changed_meanwhile);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"A", "B", "O"}));
}

// --- A lock broken under a save that stalled ----------------------------------

// While our save stalls before its rename (here: in the fsync of its new
// file), another machine takes the lock as stale and saves: its lock file
// put aside, its records renamed into place.
std::atomic<int> g_stalls{0};
std::string g_meanwhile;

int fsync_after_another_save(int fd) {
  if (g_stalls.fetch_sub(1) == 1) {
    ::rename(".add.dta.lockfile", ".add.dta.lockfile-broken-by-another");
    ::unlink(".add.dta.lockfile-broken-by-another");
    write_file(".add.dta.by-another", g_meanwhile);
    ::rename(".add.dta.by-another", "add.dta");
  }
  return ::fsync(fd);
}

TEST(BrokenLock, ASaveThatLostItsLockWritesNothingAndSavesAgainAfterTheOthers) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"FIRST"}));
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  int total = book.load().last_index;
  addresses[++total] = named("OURS");
  g_meanwhile = records_on_disk({"FIRST", "THEIRS"});
  g_stalls = 1;
  tagsmith::FileOps stalling = tagsmith::system_file_ops();
  stalling.fsync = fsync_after_another_save;
  const testing_support::ScopedFileOps ops(stalling);
  const tagsmith::AddressSave result = book.save(total);
  EXPECT_TRUE(result.saved) << result.reason;
  EXPECT_TRUE(result.taken_in);
  EXPECT_EQ(result.last_index, 2);
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"FIRST", "THEIRS", "OURS"}));
  EXPECT_EQ(names_in(".", true), (std::set<std::string>{"add.dta", ".add.dta.lock"}));
}

TEST(BrokenLock, ARewriteThatLostItsLockIsRefusedWhenTheOtherChangedTheFile) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"A", "B"}));
  tagsmith::AddressBook book;
  const tagsmith::AddressLoad load = book.load();
  AddressRecord table[tagsmith::kTableSlots];
  table[0] = named("B");
  g_meanwhile = records_on_disk({"A", "B", "THEIRS"});
  g_stalls = 1;
  tagsmith::FileOps stalling = tagsmith::system_file_ops();
  stalling.fsync = fsync_after_another_save;
  const testing_support::ScopedFileOps ops(stalling);
  const tagsmith::AddressSave result = book.replace_if_unchanged(table, 0, load);
  EXPECT_FALSE(result.saved);
  EXPECT_TRUE(result.changed_meanwhile);
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"A", "B", "THEIRS"}));
}

// A lock broken under every try: after three the save gives up, says why,
// and has written nothing of its own.
TEST(BrokenLock, ASaveBrokenEveryTimeIsRefusedWithTheReason) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"FIRST"}));
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  int total = book.load().last_index;
  addresses[++total] = named("OURS");
  g_meanwhile = records_on_disk({"FIRST", "THEIRS"});
  g_stalls = 1000;
  tagsmith::FileOps stalling = tagsmith::system_file_ops();
  stalling.fsync = [](int fd) {
    g_stalls = 1;
    return fsync_after_another_save(fd);
  };
  const testing_support::ScopedFileOps ops(stalling);
  const tagsmith::AddressSave result = book.save(total);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.reason,
            "lock: another program broke the lock on add.dta while this save ran; nothing was "
            "written");
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"FIRST", "THEIRS"}));
  const std::vector<tagsmith::Unsaved> unsaved = book.unsaved_work();
  ASSERT_EQ(unsaved.size(), 1u);
  EXPECT_EQ(unsaved[0].records, 1);
}

// --- What killed saves leave behind -------------------------------------------

// A process id that no process has: a child's, after it was reaped.
long gone_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(SharedSave, TemporaryFilesOfKilledSavesAreRemovedOthersKept) {
  ScopedTempDir dir;
  const std::string digits = "0123456789abcdef0123456789abcdef";
  tagsmith::LockHolder dead = tagsmith::this_process();
  dead.pid = gone_pid();
  tagsmith::LockHolder elsewhere = dead;
  elsewhere.machine = "0123456789abcdef";
  const std::string ours = ".add.dta.tagsmith-" + tagsmith::holder_text(dead) + "-" + digits;
  const std::vector<std::string> not_ours = {
      ".add.dta.tagsmith-" + digits,  // says not who made it
      ".add.dta.tagsmith-" + tagsmith::holder_text(tagsmith::this_process()) + "-" +
          digits,                                                              // alive
      ".add.dta.tagsmith-" + tagsmith::holder_text(elsewhere) + "-" + digits,  // another machine's
      ".add.dta.tagsmith-" + tagsmith::holder_text(dead) + "-0123456789abcdef",  // too short
      ".add.dta.tagsmith-" + tagsmith::holder_text(dead) +
          "-0123456789ABCDEF0123456789abcdef",                               // not our digits
      ".header.dta.tagsmith-" + tagsmith::holder_text(dead) + "-" + digits,  // another file's
      "add.dta.tagsmith-" + tagsmith::holder_text(dead) + "-" + digits,      // not hidden
  };
  write_file(ours, "half a save");
  for (const std::string& name : not_ours) write_file(name, "keep");
  // The living maker holds its lock on the file, as a save does.
  const int alive = ::open(not_ours[1].c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(alive, 0);
  tagsmith::mark_alive(alive);
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  addresses[0] = named("A");
  ASSERT_TRUE(book.save(0).saved);
  ::close(alive);
  std::set<std::string> expected(not_ours.begin(), not_ours.end());
  expected.insert({"add.dta", ".add.dta.lock"});
  EXPECT_EQ(testing_support::names_in(".", true), expected);
}

// The names of one data file's temporary files at every moment of what
// runs meanwhile, from the folder's own record of names made and removed:
// a kill at any moment leaves those that were there then.
class TemporaryFileWatch {
 public:
  TemporaryFileWatch(std::string prefix, std::set<std::string> there)
      : prefix_(std::move(prefix)),
        there_(std::move(there)),
        fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0)
      ::inotify_add_watch(fd_, ".", IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~TemporaryFileWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  TemporaryFileWatch(const TemporaryFileWatch&) = delete;
  TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;

  bool watching() const { return fd_ >= 0; }

  // What was there each time a temporary file was made, in turn.
  std::vector<std::set<std::string>> at_each_making() {
    std::vector<std::set<std::string>> seen;
    alignas(inotify_event) char buf[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0) seen.push_back({"(events lost)", "(events lost)"});
        const std::string name = event->len > 0 ? event->name : "";
        if (name.rfind(prefix_, 0) != 0) continue;
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
          there_.insert(name);
          seen.push_back(there_);
        } else {
          there_.erase(name);
        }
      }
    }
    return seen;
  }

 private:
  std::string prefix_;
  std::set<std::string> there_;
  int fd_;
};

struct KilledBeforeCase {
  const char* name;
  const char* file;  // the data file saved; its temporary files are watched
  bool (*save)();
};

bool save_an_address() {
  write_file("add.dta", records_on_disk({"A"}));
  tagsmith::AddressBook book;
  book.load();
  book.records()[1] = named("B");
  return book.save(1).saved;
}

bool save_the_header() {
  const AddressRecord header = named("FROM");
  return tagsmith::writehead(&header).saved;
}

// A save killed earlier left its temporary file; the next save is killed
// in turn, at whatever moment: the two are never left together. It removes
// the old one before it makes one of its own, also the one that taking the
// lock makes to write its note.
TEST(SharedSave, ASaveMakesItsTemporaryFilesOnlyOnceThoseOfKilledSavesAreGone) {
  const std::vector<KilledBeforeCase> cases = {
      {"an address saved", "add.dta", save_an_address},
      {"the header saved", "header.dta", save_the_header},
  };
  tagsmith::LockHolder dead = tagsmith::this_process();
  dead.pid = gone_pid();
  for (const KilledBeforeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    const std::string prefix = std::string(".") + c.file + ".tagsmith-";
    const std::string killed =
        prefix + tagsmith::holder_text(dead) + "-0123456789abcdef0123456789abcdef";
    write_file(killed, "half a save");
    TemporaryFileWatch watch(prefix, {killed});
    ASSERT_TRUE(watch.watching()) << "inotify: " << std::strerror(errno);
    ASSERT_TRUE(c.save());
    const auto seen = watch.at_each_making();
    // The lock's note and the new file: two made, each alone.
    EXPECT_EQ(seen.size(), 2u);
    for (const auto& there : seen) {
      std::string names;
      for (const std::string& name : there) names += " " + name;
      EXPECT_EQ(there.size(), 1u) << "there at once:" << names;
      EXPECT_EQ(there.count(killed), 0u);
    }
    EXPECT_FALSE(testing_support::file_exists(killed));
  }
}

// A killed save of add.dta.bak leaves its temporary file too: the next
// backup removes it.
TEST(SharedSave, TemporaryFileOfAKilledBackupIsRemovedByTheNextBackup) {
  ScopedTempDir dir;
  tagsmith::LockHolder dead = tagsmith::this_process();
  dead.pid = gone_pid();
  const std::string killed =
      ".add.dta.bak.tagsmith-" + tagsmith::holder_text(dead) + "-0123456789abcdef0123456789abcdef";
  write_file(killed, "half a backup");
  const std::string old_file = std::string("A\0", 2) + "\r\n\r\n\r\n\r\n\r\n";
  write_file("add.dta", old_file);
  tagsmith::AddressBook book;
  book.load();
  book.records()[1] = named("B");
  const tagsmith::AddressSave result = book.save(1);
  ASSERT_TRUE(result.saved) << result.reason;
  EXPECT_TRUE(result.backed_up);
  EXPECT_EQ(read_file("add.dta.bak"), old_file);
  EXPECT_EQ(names_in("."), (std::set<std::string>{"add.dta", "add.dta.bak"}));
}

// A rewrite in place cut short by a crash leaves its copy: the next program
// to take the lock completes the rewrite from it before reading.
TEST(SharedSave, RewriteInPlaceCutShortIsCompletedFromItsCopy) {
  ScopedTempDir dir;
  const std::string whole = records_on_disk({"A", "B"});
  write_file("add.dta", records_on_disk({"A"}));
  struct stat st {};
  ASSERT_EQ(::stat("add.dta", &st), 0);
  write_file(".add.dta.tagsmith-copy",
             tagsmith::recovery_copy_bytes("add.dta", st, records_on_disk({"A"}), whole));
  write_file("add.dta", whole.substr(0, 9));
  write_file(".add.dta.lock", "");
  AddressRecord addresses[tagsmith::kTableSlots];
  const tagsmith::AddressLoad load = tagsmith::load_addresses(addresses);
  EXPECT_EQ(load.last_index, 1);
  EXPECT_TRUE(load.notes.empty());
  EXPECT_EQ(first_lines(addresses, 1), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(read_file("add.dta"), whole);
  EXPECT_FALSE(testing_support::file_exists(".add.dta.tagsmith-copy"));
}

// The owner's save renames a new file into place: it carries the old one's
// extended attributes and ACL.
TEST(SharedSave, ExtendedAttributesAndAclSurviveTheRename) {
  ScopedTempDir dir;
  write_file("add.dta", records_on_disk({"A"}));
  if (::setxattr("add.dta", "user.tagsmith-test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user extended attributes on this filesystem: " << std::strerror(errno);
  }
  // user::rw- user:1502:r-- group::r-- mask::r-- other::---
  const unsigned char acl[] = {2,   0,   0,   0,    1,   0,    6,    0,   255, 255, 255,
                               255, 2,   0,   4,    0,   0xDE, 5,    0,   0,   4,   0,
                               4,   0,   255, 255,  255, 255,  0x10, 0,   4,   0,   255,
                               255, 255, 255, 0x20, 0,   0,    0,    255, 255, 255, 255};
  ASSERT_EQ(::setxattr("add.dta", "system.posix_acl_access", acl, sizeof acl, 0), 0)
      << std::strerror(errno);
  struct stat before {};
  ASSERT_EQ(::stat("add.dta", &before), 0);
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  int total = book.load().last_index;
  addresses[++total] = named("X");
  ASSERT_TRUE(book.save(total).saved);
  struct stat after {};
  ASSERT_EQ(::stat("add.dta", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  EXPECT_EQ(after.st_mode, before.st_mode);
  char value[256];
  const ssize_t n = ::getxattr("add.dta", "user.tagsmith-test", value, sizeof value);
  EXPECT_EQ(std::string(value, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "kept");
  unsigned char got[256];
  const ssize_t m = ::getxattr("add.dta", "system.posix_acl_access", got, sizeof got);
  ASSERT_EQ(m, static_cast<ssize_t>(sizeof acl));
  EXPECT_EQ(std::memcmp(got, acl, sizeof acl), 0);
  EXPECT_EQ(read_file("add.dta"), records_on_disk({"A", "X"}));
}

}  // namespace
