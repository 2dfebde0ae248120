/*
 * Hands out the table of file calls: the platform's own if it has one, otherwise the system's.
 */
#include "store/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.hpp"

namespace tagsmith {
namespace {

// ::open is variadic; this gives it a fixed signature.
int sys_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int sys_rename(const char* from, const char* to) { return std::rename(from, to); }

const FileOps kSystem = {sys_open, ::write, ::fsync, ::close, sys_rename};

}  // namespace

const FileOps& file_ops() {
  // Asked anew on each call, never cached.
  const FileOps* ops = platform().files;
  return ops != nullptr ? *ops : kSystem;
}
const FileOps& system_file_ops() { return kSystem; }

}  // namespace tagsmith
