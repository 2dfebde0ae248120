#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/settings.hpp"
#include "result/result.hpp"

namespace tagsmith {

// How long a program waits for another's lock, and what it tells meanwhile.
// A command's waits are one wait: every lock taken with a whole-command
// wait shares its 10 seconds; one for each lock gives each its own (the
// label programs, whose saves are each a step of the clerk's).
class LockWait {
 public:
  enum class Scope { each_lock, whole_command };
  explicit LockWait(Scope scope = Scope::each_lock,
                    std::function<void(const std::string& file)> waiting = {})
      : scope_(scope), waiting_(std::move(waiting)) {}

 private:
  friend class FileLock;
  Scope scope_;
  std::function<void(const std::string&)> waiting_;  // told once a wait has lasted a moment
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool told_ = false;
};

class NoteRefresher;

// An exclusive lock for the whole read-check-write of one data file, held
// by every program that saves it, on this machine and on others sharing
// the folder. It is two locks:
// - an OFD lock on a lock file beside the data file (".add.dta.lock"): the
//   data file itself is replaced by rename, which would drop a lock taken
//   on it. Released when the holder dies; it reaches the server on NFS,
//   but on FUSE network filesystems (sshfs) and SMB shares mounted without
//   byte-range locks it holds only on one machine;
// - so also a lock file made by exclusive create (".add.dta.lockfile"),
//   which every network filesystem honours, as mail spools are locked. It
//   names the maker (machine id and boot, PID namespace, process), its host
//   name for people, and a token; the holder rewrites it every few seconds
//   while it holds the lock, so its time on the shared filesystem says it
//   is alive. One left by a crash is broken when its maker is provably
//   gone, or when it is older than kStaleLockSeconds by the filesystem's
//   own clock; one that cannot be judged (a time ahead of that clock, a
//   link, a file that cannot be read) when it has not changed for
//   kUnchangedLockSeconds. A holder whose lock was broken learns it from
//   still_held() before it writes.
class FileLock {
 public:
  // Locks the data file at `path` (a resolved regular file, or one not there
  // yet), waiting within `wait` for another program's save, or why the lock
  // cannot be had (naming the lock file, its holder and how to remove it).
  // The lock file is made when `create` is set; otherwise a missing one
  // means no lock. Temporary files that killed programs left beside the
  // data file are removed first thing under the lock.
  static Result<FileLock> take(const std::string& path, bool create, LockWait& wait);
  static Result<FileLock> take(const std::string& path, bool create = true);

  // The lock file is still the one this lock made (the same file, with our
  // token): nobody broke it meanwhile. A save asks just before it writes.
  bool still_held() const;

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd);
  void release();
  int fd_ = -1;
  int held_fd_ = -1;  // the exclusive lock file, while it is ours
  std::string held_name_;
  std::string token_;
  std::unique_ptr<NoteRefresher> refresher_;
};

// How long locks are waited for and judged: in settings.
using settings::kLockWaitSeconds;
using settings::kRefreshSeconds;
using settings::kStaleLockSeconds;
using settings::kUnchangedLockSeconds;

// What a save tells when its lock was broken under it and it wrote nothing.
std::string lock_lost_reason(const std::string& path);

// The lock files' names for the data file at `path`.
std::string lock_file_name(const std::string& path);
std::string exclusive_lock_name(const std::string& path);

}  // namespace tagsmith
