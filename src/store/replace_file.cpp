#include "store/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "store/file_ops.hpp"

namespace tagsmith {
namespace {

std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links to the file that is really written.
std::string final_target(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return path;
    link[length] = '\0';
    path = link[0] == '/' ? std::string(link) : directory_of(path) + "/" + link;
  }
  return path;
}

}  // namespace

std::optional<std::string> replace_file(const std::string& name, std::string_view bytes) {
  const FileOps& ops = file_ops();
  const std::string target = final_target(name);
  const std::string directory = directory_of(target);
  const auto slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && ::access(target.c_str(), W_OK) != 0) return failure("open");

  static unsigned counter = 0;
  const std::string temp = directory + "/." + base + ".new-" + std::to_string(::getpid()) + "-" +
                           std::to_string(++counter);
  const int fd = ops.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          existed ? (old.st_mode & 07777) : 0666);
  if (fd < 0) return failure("open");

  auto abandon = [&](const char* step) {
    std::string reason = failure(step);
    ::unlink(temp.c_str());
    return reason;
  };

  if (existed) {
    ::fchmod(fd, old.st_mode & 07777);
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      std::string reason = abandon("write");
      ops.close(fd);
      return reason;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ops.fsync(fd) != 0) {
    std::string reason = abandon("fsync");
    ops.close(fd);
    return reason;
  }
  if (ops.close(fd) != 0) return abandon("close");
  if (ops.rename(temp.c_str(), target.c_str()) != 0) return abandon("rename");

  // The rename itself reaches the disk with the directory.
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ops.fsync(dir_fd);  // the file is already in place: a failure here changes nothing
    ::close(dir_fd);
  }
  return std::nullopt;
}

}  // namespace tagsmith
