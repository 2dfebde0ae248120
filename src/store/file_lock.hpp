#pragma once
#include <optional>
#include <string>

#include "platform/result.hpp"

namespace tagsmith {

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
//   holds the maker (machine, PID namespace, process), the time and a
//   token, and is removed when the save ends. One left by a crash is broken
//   when its maker is provably gone, or when it is older than
//   kStaleLockSeconds (a save takes milliseconds).
class FileLock {
 public:
  // Locks the data file at `path` (a resolved regular file, or one not there
  // yet), waiting a few seconds at most for another program's save, or
  // why the lock cannot be had. The lock file is made when `create` is
  // set; otherwise a missing one means no lock.
  static Result<FileLock> take(const std::string& path, bool create = true);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  void release();
  int fd_ = -1;
  int held_fd_ = -1;  // the exclusive lock file, while it is ours
  std::string held_name_;
  std::string token_;
};

// The age after which a lock file left by a program on another machine is
// taken to be a crash's.
inline constexpr int kStaleLockSeconds = 30;

// The lock files' names for the data file at `path`.
std::string lock_file_name(const std::string& path);
std::string exclusive_lock_name(const std::string& path);

}  // namespace tagsmith
