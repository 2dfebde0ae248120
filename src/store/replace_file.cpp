#include "store/replace_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "store/file_attrs.hpp"
#include "store/file_ops.hpp"
#include "store/paths.hpp"

namespace tagsmith {
namespace {

constexpr std::size_t kRandomDigits = 32;

std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

bool trusted_link_owner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

std::optional<std::string> write_all(const FileOps& ops, int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return failure("write");
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

void sync_directory(const FileOps& ops, const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ops.fsync(fd);  // the names are in place: a failure here changes nothing
    ::close(fd);
  }
}

// A new file with `bytes`, flushed; removed again on failure.
std::optional<std::string> write_new(const FileOps& ops, const std::string& path, mode_t mode,
                                     std::string_view bytes, const struct stat* like,
                                     const std::string& like_path, bool& attributes_kept) {
  const int fd = ops.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return failure("open");
  attributes_kept = like == nullptr || keep_attributes(like_path, *like, fd);
  if (!attributes_kept) {
    ops.close(fd);
    ::unlink(path.c_str());
    return std::nullopt;
  }
  std::optional<std::string> reason = write_all(ops, fd, bytes);
  if (!reason && ops.fsync(fd) != 0) reason = failure("fsync");
  if (ops.close(fd) != 0 && !reason) reason = failure("close");
  if (reason) ::unlink(path.c_str());
  return reason;
}

// Opens an existing regular file for rewriting, never blocking on a FIFO.
int open_in_place(const FileOps& ops, const std::string& target) {
  const int fd =
      ops.open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ops.close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// `touched` tells whether the file was changed at all.
std::optional<std::string> overwrite(const FileOps& ops, const std::string& target,
                                     std::string_view bytes, bool& touched) {
  touched = false;
  const int fd = open_in_place(ops, target);
  if (fd < 0) return failure("open");
  touched = true;
  std::optional<std::string> reason;
  if (::ftruncate(fd, 0) != 0) reason = failure("truncate");
  if (!reason) reason = write_all(ops, fd, bytes);
  if (!reason && ops.fsync(fd) != 0) reason = failure("fsync");
  if (ops.close(fd) != 0 && !reason) reason = failure("close");
  return reason;
}

// The file stays the same inode, so it keeps its owner, group, mode and
// ACL. A complete copy is in place first: a crash half-way through the
// rewrite is completed from it by the next program that takes the lock.
std::optional<std::string> rewrite_in_place(const FileOps& ops, const std::string& target,
                                            const struct stat& old, std::string_view bytes) {
  const std::string directory = directory_of(target);
  const std::string copy = in_place_copy_name(target);
  const std::string temp = temporary_prefix(target) + random_name_part();
  bool unused = true;
  if (auto reason = write_new(ops, temp, old.st_mode & 0666, bytes, nullptr, "", unused)) {
    return reason;
  }
  if (ops.rename(temp.c_str(), copy.c_str()) != 0) {
    std::string reason = failure("rename");
    ::unlink(temp.c_str());
    return reason;
  }
  sync_directory(ops, directory);
  bool touched = false;
  if (auto reason = overwrite(ops, target, bytes, touched)) {
    // A file cut short keeps the copy that completes it; an untouched one
    // needs none.
    if (!touched) ::unlink(copy.c_str());
    return reason;
  }
  ::unlink(copy.c_str());
  sync_directory(ops, directory);
  return std::nullopt;
}

bool is_our_temporary(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kRandomDigits || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string temporary_prefix(const std::string& target) {
  return directory_of(target) + "/." + base_name(target) + ".tagsmith-";
}

std::string in_place_copy_name(const std::string& target) {
  return temporary_prefix(target) + "copy";
}

std::optional<std::string> link_end(const std::string& name, std::string& reason) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;  // a new file
      reason = failure("stat");
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (!trusted_link_owner(st.st_uid)) {
      reason = "refused: " + path + " is a symbolic link of another user (uid " +
               std::to_string(st.st_uid) + ")";
      return std::nullopt;
    }
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) {
      reason = failure("readlink");
      return std::nullopt;
    }
    link[length] = '\0';
    path = link[0] == '/' ? std::string(link) : directory_of(path) + "/" + link;
  }
  errno = ELOOP;
  reason = failure("open");
  return std::nullopt;
}

std::optional<std::string> save_target(const std::string& name, std::string& reason) {
  auto path = link_end(name, reason);
  if (!path) return std::nullopt;
  struct stat st {};
  if (::lstat(path->c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    reason = failure("stat");
    return std::nullopt;
  }
  if (S_ISREG(st.st_mode)) return path;
  reason = "refused: " + *path + " is not a regular file";
  return std::nullopt;
}

std::optional<std::string> replace_file(const std::string& name, std::string_view bytes,
                                        mode_t create_mode) {
  const FileOps& ops = file_ops();
  std::string reason;
  const auto resolved = save_target(name, reason);
  if (!resolved) return reason;
  const std::string& target = *resolved;

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && ::access(target.c_str(), W_OK) != 0) return failure("open");

  const std::string temp = temporary_prefix(target) + random_name_part();
  bool attributes_kept = true;
  if (auto failed = write_new(ops, temp, existed ? (old.st_mode & 0666) : create_mode, bytes,
                              existed ? &old : nullptr, target, attributes_kept)) {
    return failed;
  }
  if (!attributes_kept) return rewrite_in_place(ops, target, old, bytes);
  if (ops.rename(temp.c_str(), target.c_str()) != 0) {
    std::string failed = failure("rename");
    ::unlink(temp.c_str());
    return failed;
  }
  // The rename itself reaches the disk with the directory.
  sync_directory(ops, directory_of(target));
  return std::nullopt;
}

void finish_interrupted_rewrite(const std::string& target) {
  const std::string copy = in_place_copy_name(target);
  const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  std::string bytes;
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[8192];
  while (whole) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) whole = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!whole) return;
  const FileOps& ops = file_ops();
  bool touched = false;
  if (!overwrite(ops, target, bytes, touched)) {
    ::unlink(copy.c_str());
    sync_directory(ops, directory_of(target));
  }
}

void remove_stale_temporaries(const std::string& target) {
  const std::string prefix = "." + base_name(target) + ".tagsmith-";
  DIR* dir = ::opendir(directory_of(target).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (is_our_temporary(entry->d_name, prefix)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace tagsmith
