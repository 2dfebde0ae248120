// Loaded with LD_PRELOAD into the program under test where no file system
// can be mounted: every write to a regular file under
// $TAGSMITH_FULL_DISK_DIR fails as on a full disk.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool on_the_full_disk(int fd) {
  const char* dir = std::getenv("TAGSMITH_FULL_DISK_DIR");
  struct stat st {};
  if (dir == nullptr || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  if (n < 0) return false;
  path[n] = '\0';
  return std::strncmp(path, dir, std::strlen(dir)) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Fn = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "write"));
  if (size > 0 && on_the_full_disk(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size);
}
