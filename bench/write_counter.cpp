// Preloaded into the program by startup_bench: notes the size of every
// write() to a terminal in the file named by TAGSMITH_WRITE_LOG, one line
// a call, so the benchmark can tell how many calls a frame took.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

ssize_t raw_write(int fd, const void* buf, size_t n) {
  return static_cast<ssize_t>(::syscall(SYS_write, fd, buf, n));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  const ssize_t done = raw_write(fd, buf, n);
  const char* log = std::getenv("TAGSMITH_WRITE_LOG");
  if (log != nullptr && done > 0 && ::isatty(fd) != 0) {
    const int out = static_cast<int>(
        ::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (out >= 0) {
      char line[32];
      const int length = std::snprintf(line, sizeof line, "%zd\n", done);
      raw_write(out, line, static_cast<size_t>(length));
      ::syscall(SYS_close, out);
    }
  }
  return done;
}
