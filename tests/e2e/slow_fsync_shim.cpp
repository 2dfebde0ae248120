// Loaded with LD_PRELOAD into the program under test: every fsync takes a
// few milliseconds longer, so that a kill sent at a random moment lands
// inside a save often.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

long delay_ns() {
  const char* text = std::getenv("TAGSMITH_FSYNC_DELAY_US");
  const long us = text != nullptr ? std::strtol(text, nullptr, 10) : 3000;
  return us * 1000;
}

void pause_a_little() {
  static const long ns = delay_ns();
  timespec t{ns / 1000000000L, ns % 1000000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
  pause_a_little();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  using Fn = int (*)(int);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fdatasync"));
  pause_a_little();
  return real(fd);
}
