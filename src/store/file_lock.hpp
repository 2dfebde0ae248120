#pragma once
#include <optional>
#include <string>

namespace tagsmith {

// An exclusive lock for the whole read-check-write of one data file, held
// by every program that saves it. The lock is an OFD lock on a lock file
// beside the data file (".add.dta.lock"): the data file itself is replaced
// by rename, which would drop a lock taken on it. OFD locks are released
// when the holder dies, and reach the server on NFS.
class FileLock {
 public:
  // Locks the data file at `path` (a resolved regular file, or one not there
  // yet), waiting a few seconds at most for another program's save. Empty
  // with `reason` set when the lock cannot be had. The lock file is made
  // when `create` is set; otherwise a missing one means no lock.
  static std::optional<FileLock> take(const std::string& path, std::string& reason,
                                      bool create = true);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The lock file's name for the data file at `path`.
std::string lock_file_name(const std::string& path);

}  // namespace tagsmith
