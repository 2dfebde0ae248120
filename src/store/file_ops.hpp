#pragma once
// The system calls that save a data file, behind one seam so tests can make
// each of them fail in turn.
#include <sys/types.h>

namespace tagsmith {

struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

const FileOps& file_ops();
const FileOps& system_file_ops();

// Puts other file operations in place for its lifetime.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(const FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  const FileOps* previous_;
};

}  // namespace tagsmith
