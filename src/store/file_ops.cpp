#include "store/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tagsmith {
namespace {

int sys_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int sys_rename(const char* from, const char* to) { return std::rename(from, to); }

const FileOps kSystem = {sys_open, ::write, ::fsync, ::close, sys_rename};
const FileOps* g_ops = &kSystem;

}  // namespace

const FileOps& file_ops() { return *g_ops; }
const FileOps& system_file_ops() { return kSystem; }

ScopedFileOps::ScopedFileOps(const FileOps& ops) : previous_(g_ops) { g_ops = &ops; }
ScopedFileOps::~ScopedFileOps() { g_ops = previous_; }

}  // namespace tagsmith
