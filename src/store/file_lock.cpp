#include "store/file_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/read_all.hpp"
#include "store/maker.hpp"
#include "store/paths.hpp"
#include "store/recovery_copy.hpp"
#include "store/replace_file.hpp"

namespace tagsmith {
namespace {

constexpr auto kLockWait = std::chrono::seconds(10);
constexpr long long kUnwrittenLockSeconds = 2;
// What a lock file we could not remove says when we are done with it.
constexpr std::string_view kFreeNote = "free\n";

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
  struct stat there {};
  if (fd >= 0) {
    share_like_folder(fd, data);
  } else if (!create || errno == EEXIST ||
             // sshfs answers EPERM for a name another mount made meanwhile.
             (errno == EPERM && ::lstat(name.c_str(), &there) == 0)) {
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

// Filesystems where fcntl locks cannot be had at all: the lock file alone
// keeps the saves apart there.
bool locks_unsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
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

// What an exclusive lock file says: "maker time token".
struct LockNote {
  std::optional<Maker> maker;
  long long time = 0;
  std::string token;
};

LockNote parse_note(const std::string& text) {
  LockNote note;
  const auto first = text.find(' ');
  const auto second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second == std::string::npos) return note;
  note.maker = parse_maker(text.substr(0, first));
  std::from_chars(text.data() + first + 1, text.data() + second, note.time);
  note.token = text.substr(second + 1);
  while (!note.token.empty() && note.token.back() == '\n') note.token.pop_back();
  return note;
}

std::string read_note(int fd) { return read_all(fd, 512).value_or(std::string()); }

std::string note_at(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string text = read_note(fd);
  ::close(fd);
  return text;
}

// A lock file whose maker is gone, or older than the bound. One still
// being written (no whole note yet) counts from its time on the server.
bool stale(const std::string& name, std::string& seen) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  seen = read_note(fd);
  const LockNote note = parse_note(seen);
  bool result = false;
  if (seen == kFreeNote ||
      (note.maker ? maker_gone(*note.maker, fd) : maker_gone({host_name(), 0, 0}, fd))) {
    result = true;
  } else if (::fstat(fd, &st) == 0) {
    // Without a note (made by exclusive create, and its maker died before
    // writing it) only the age tells; writing it takes microseconds.
    const long long now = static_cast<long long>(std::time(nullptr));
    const long long made = std::max(static_cast<long long>(st.st_mtime), note.time);
    result = now - made > (note.maker ? kStaleLockSeconds : kUnwrittenLockSeconds);
  }
  ::close(fd);
  return result;
}

// Moves the stale lock file aside and removes it, unless another program
// broke it and made its own meanwhile: that one is put back. False when it
// may not be moved (another user's, in a sticky folder).
bool break_lock(const std::string& name, const std::string& seen) {
  const std::string aside = name + "-broken-" + random_name_part();
  if (::rename(name.c_str(), aside.c_str()) != 0) return errno != EPERM && errno != EACCES;
  if (note_at(aside) != seen) {
    [[maybe_unused]] const int back = ::link(aside.c_str(), name.c_str());
  }
  // A directory in the lock file's place goes too, when it holds nothing.
  if (::unlink(aside.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) ::rmdir(aside.c_str());
  return true;
}

bool write_note(int fd, const std::string& note);

// A stale lock file we may not remove but may write (the folder's rights
// are the lock file's): we take it over, still as the one that was judged.
int take_over(const std::string& name, const std::string& seen, const std::string& note) {
  const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 || read_all(fd, 512) != seen ||
      ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 || !write_note(fd, note)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class Exclusive { held, busy, failed };

bool write_note(int fd, const std::string& note) {
  std::size_t done = 0;
  while (done < note.size()) {
    const ssize_t n = ::write(fd, note.data() + done, note.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;  // others on the share read it to judge it
}

// Filesystems without hard links: the lock file is made by exclusive
// create and written after.
bool no_hard_links(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK ||
         error == EXDEV;
}

// The lock file is a hard link to a file already holding its note, so that
// nobody ever sees it empty; where the filesystem has no hard links, it is
// made by exclusive create.
Exclusive try_exclusive(const std::string& name, const std::string& data, const std::string& token,
                        int& held) {
  const std::string note = maker_text(this_process()) + " " +
                           std::to_string(static_cast<long long>(std::time(nullptr))) + " " +
                           token + "\n";
  const std::string temp = temporary_name(data);
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return Exclusive::failed;
  mark_alive(fd);
  share_like_folder(fd, data);
  if (!write_note(fd, note)) {
    const int error = errno;
    // A full disk or a file size limit leaves the lock without its note;
    // the save then tells what the disk said.
    if (error != ENOSPC && error != EDQUOT && error != EFBIG) {
      ::close(fd);
      ::unlink(temp.c_str());
      errno = error;
      return Exclusive::failed;
    }
    [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
  }
  int linked = ::link(temp.c_str(), name.c_str());
  int error = errno;
  struct stat st {};
  // A reply lost on NFS: the link count tells.
  if (linked != 0 && error != EEXIST && ::fstat(fd, &st) == 0 && st.st_nlink == 2) linked = 0;
  ::unlink(temp.c_str());
  // sshfs reports a name taken between its look-up and the server's
  // answer as EPERM: the name, there now, says it was taken.
  auto taken = [&name](int e) {
    struct stat there {};
    return e != EEXIST && ::lstat(name.c_str(), &there) == 0 ? EEXIST : e;
  };
  if (linked != 0) error = taken(error);
  if (linked != 0 && no_hard_links(error)) {
    ::close(fd);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    error = fd < 0 ? taken(errno) : 0;
    if (fd >= 0) {
      mark_alive(fd);
      share_like_folder(fd, data);
      if (!write_note(fd, note)) {
        [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
      }
      linked = 0;
    }
  }
  if (linked == 0) {
    held = fd;
    return Exclusive::held;
  }
  if (fd >= 0) ::close(fd);
  // ENOENT: our note was taken for an abandoned one in the instant
  // before it was marked; try again.
  if (error != EEXIST && error != ENOENT) {
    errno = error;
    return Exclusive::failed;
  }
  std::string seen;
  if (stale(name, seen) && !break_lock(name, seen)) {
    held = take_over(name, seen, note);
    if (held >= 0) return Exclusive::held;
  }
  errno = EAGAIN;
  return Exclusive::busy;
}

}  // namespace

std::string lock_file_name(const std::string& path) {
  return directory_of(path) + "/." + base_name(path) + ".lock";
}

std::string exclusive_lock_name(const std::string& path) {
  return directory_of(path) + "/." + base_name(path) + ".lockfile";
}

Result<FileLock> FileLock::take(const std::string& path, bool create) {
  const int fd = open_lock_file(lock_file_name(path), path, create);
  if (fd < 0) return failure(std::string("lock: ") + std::strerror(errno));
  FileLock lock(fd);
  const std::string busy =
      std::string("lock: another program keeps ") + base_name(path) + " locked";
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  bool ofd = true;
  auto pause = std::chrono::microseconds(200);
  auto wait = [&] {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
    return true;
  };
  while (!try_lock(fd, ofd)) {
    if (locks_unsupported(errno)) break;  // the lock file below keeps us apart
    const bool contended = errno == EAGAIN || errno == EACCES || errno == EINTR;
    if (!contended) return failure(std::string("lock: ") + std::strerror(errno));
    if (!wait()) return failure(busy);
  }
  lock.token_ = random_name_part();
  const std::string name = exclusive_lock_name(path);
  for (;;) {
    const Exclusive got = try_exclusive(name, path, lock.token_, lock.held_fd_);
    if (got == Exclusive::held) break;
    if (got == Exclusive::failed) {
      // A load in a folder it may not write reads all the same; a save
      // without the lock every machine honours is refused.
      if (!create && (errno == EACCES || errno == EROFS || errno == EPERM)) return lock;
      return failure(std::string("lock: ") + base_name(name) + ": " + std::strerror(errno));
    }
    if (!wait()) return failure(busy);
  }
  lock.held_name_ = name;
  return lock;
}

void FileLock::release() {
  if (held_fd_ >= 0) {
    // Only our own: a lock broken as stale may be another program's now.
    const std::string note = note_at(held_name_);
    struct stat held {};
    struct stat named {};
    const bool same_file = ::fstat(held_fd_, &held) == 0 &&
                           ::lstat(held_name_.c_str(), &named) == 0 &&
                           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    if (parse_note(note).token == token_ || (note.empty() && same_file)) {
      if (::unlink(held_name_.c_str()) != 0 && same_file && ::ftruncate(held_fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t n =
            ::pwrite(held_fd_, kFreeNote.data(), kFreeNote.size(), 0);
      }
    }
    ::close(held_fd_);
    held_fd_ = -1;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_),
      held_fd_(other.held_fd_),
      held_name_(std::move(other.held_name_)),
      token_(std::move(other.token_)) {
  other.fd_ = -1;
  other.held_fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    held_fd_ = other.held_fd_;
    held_name_ = std::move(other.held_name_);
    token_ = std::move(other.token_);
    other.fd_ = -1;
    other.held_fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() { release(); }

}  // namespace tagsmith
