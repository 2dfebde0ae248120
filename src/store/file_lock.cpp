#include "store/file_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "store/paths.hpp"

namespace tagsmith {
namespace {

constexpr auto kLockWait = std::chrono::seconds(10);

// Whoever may write in the data file's folder may take its lock: the lock
// file gets the folder's group, read and write bits and ACL, whatever the
// umask or the primary group of the program that happens to make it.
void share_like_folder(int fd, const std::string& data) {
  const std::string folder = directory_of(data);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return;
  [[maybe_unused]] const int group = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  ::fchmod(fd, st.st_mode & 0666);
  char acl[4096];
  const ssize_t n = ::getxattr(folder.c_str(), "system.posix_acl_access", acl, sizeof acl);
  if (n > 0) ::fsetxattr(fd, "system.posix_acl_access", acl, static_cast<size_t>(n), 0);
}

int open_lock_file(const std::string& name, const std::string& data, bool create) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = create ? ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0600) : -1;
  if (fd >= 0) {
    share_like_folder(fd, data);
  } else if (!create || errno == EEXIST) {
    fd = ::open(name.c_str(), flags);
  }
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool try_lock(int fd, bool& ofd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (ofd) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINVAL) return false;
    ofd = false;  // no OFD locks here: a process lock does as well for us
  }
  return ::fcntl(fd, F_SETLK, &lock) == 0;
}

}  // namespace

std::string lock_file_name(const std::string& path) {
  return directory_of(path) + "/." + base_name(path) + ".lock";
}

std::optional<FileLock> FileLock::take(const std::string& path, std::string& reason, bool create) {
  const int fd = open_lock_file(lock_file_name(path), path, create);
  if (fd < 0) {
    reason = std::string("lock: ") + std::strerror(errno);
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  bool ofd = true;
  auto pause = std::chrono::microseconds(200);
  while (!try_lock(fd, ofd)) {
    if ((errno != EAGAIN && errno != EACCES && errno != EINTR) ||
        std::chrono::steady_clock::now() >= deadline) {
      reason = errno == EAGAIN || errno == EACCES
                   ? std::string("lock: another program keeps ") + base_name(path) + " locked"
                   : std::string("lock: ") + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tagsmith
