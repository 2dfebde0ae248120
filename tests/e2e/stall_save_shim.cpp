// Loaded with LD_PRELOAD into the program under test: the first fsync of a
// save's new add.dta (".add.dta.tagsmith-...") stops the program, as a
// suspended machine stops, after writing its process id into the file
// TAGSMITH_STALL_MARK names; the test sends SIGCONT when it wants it to go
// on. TAGSMITH_CLOCK_AHEAD (seconds) puts the program's clock ahead.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_stalled = false;

bool is_new_address_file(int fd) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* base = std::strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  return std::strncmp(base, ".add.dta.tagsmith-", 18) == 0 && std::strcmp(base + 18, "copy") != 0;
}

void stall() {
  const char* mark = std::getenv("TAGSMITH_STALL_MARK");
  if (mark == nullptr || g_stalled) return;
  g_stalled = true;
  char pid[32];
  const int n = std::snprintf(pid, sizeof pid, "%d\n", static_cast<int>(::getpid()));
  const std::string temp = std::string(mark) + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t w = ::write(fd, pid, static_cast<size_t>(n));
    ::close(fd);
    ::rename(temp.c_str(), mark);
  }
  ::kill(::getpid(), SIGSTOP);  // the whole process, all its threads
}

long ahead_seconds() {
  const char* text = std::getenv("TAGSMITH_CLOCK_AHEAD");
  return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
  if (is_new_address_file(fd)) stall();
  return real(fd);
}

extern "C" int clock_gettime(clockid_t id, struct timespec* t) {
  using Fn = int (*)(clockid_t, struct timespec*);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int r = real(id, t);
  if (r == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) t->tv_sec += ahead_seconds();
  return r;
}

extern "C" time_t time(time_t* out) {
  struct timespec t {};
  clock_gettime(CLOCK_REALTIME, &t);
  if (out != nullptr) *out = t.tv_sec;
  return t.tv_sec;
}

extern "C" int gettimeofday(struct timeval* tv, void* tz) {
  using Fn = int (*)(struct timeval*, void*);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "gettimeofday"));
  const int r = real(tv, tz);
  if (r == 0) tv->tv_sec += ahead_seconds();
  return r;
}
