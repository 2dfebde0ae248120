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

// The platform's file operations, the system's own unless a test set others.
const FileOps& file_ops();
const FileOps& system_file_ops();

}  // namespace tagsmith
