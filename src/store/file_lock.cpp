#include "store/file_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/clock.hpp"
#include "platform/read_all.hpp"
#include "store/lock_holder.hpp"
#include "store/paths.hpp"
#include "store/replace_file.hpp"

namespace tagsmith {
namespace {

constexpr auto kLockWait = std::chrono::seconds(kLockWaitSeconds);
using settings::kFutureSlackSeconds;
using settings::kUnwrittenLockSeconds;
// A wait shorter than this is not worth telling.
constexpr auto kTellWaitAfter = std::chrono::milliseconds(200);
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

// What an exclusive lock file says: "maker host token".
struct LockNote {
  std::optional<LockHolder> maker;
  std::string host;
  std::string token;
};

LockNote parse_note(const std::string& text) {
  LockNote note;
  const auto first = text.find(' ');
  const auto second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second == std::string::npos) return note;
  note.maker = parse_maker(text.substr(0, first));
  note.host = text.substr(first + 1, second - first - 1);
  note.token = text.substr(second + 1);
  while (!note.token.empty() && note.token.back() == '\n') note.token.pop_back();
  return note;
}

std::string note_text(const std::string& path, const std::string& token) {
  return holder_text(this_process(directory_of(path))) + " " + host_name() + " " + token + "\n";
}

std::string read_note(int fd) { return read_all(fd, 512).value_or(std::string()); }

std::string note_at(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string text = read_note(fd);
  ::close(fd);
  return text;
}

long long nanoseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
constexpr long long kSecond = 1000000000LL;

// What a look at the lock file found. Two sightings are the same when the
// lock file did not change in between (a holder rewrites its note every
// few seconds).
struct Sighting {
  bool there = false;
  struct stat st {};
  std::string text;
  std::string link;  // where a symbolic link points
  bool judgeable = true;
  bool stale = false;
  long long age_seconds = 0;  // by the filesystem's clock

  bool same_as(const Sighting& other) const {
    return there == other.there && st.st_dev == other.st.st_dev && st.st_ino == other.st.st_ino &&
           st.st_mode == other.st.st_mode && st.st_size == other.st.st_size &&
           nanoseconds(st.st_mtim) == nanoseconds(other.st.st_mtim) && text == other.text &&
           link == other.link;
  }
};

// Judges the lock file `name` against `now`, the filesystem's clock read
// from a file just written beside it; -1 looks without judging.
Sighting look_at(const std::string& name, long long now) {
  Sighting seen;
  if (::lstat(name.c_str(), &seen.st) != 0) return seen;
  seen.there = true;
  if (S_ISLNK(seen.st.st_mode)) {
    char target[4096];
    const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
    seen.link = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
    seen.judgeable = false;
    return seen;
  }
  const int fd = S_ISREG(seen.st.st_mode)
                     ? ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                     : -1;
  if (fd < 0) {
    seen.judgeable = false;  // a directory, a FIFO, a file we may not read
    return seen;
  }
  struct stat st {};
  const bool same = ::fstat(fd, &st) == 0 && st.st_ino == seen.st.st_ino;
  seen.text = read_note(fd);
  const LockNote note = parse_note(seen.text);
  const long long made = nanoseconds(seen.st.st_mtim);
  seen.age_seconds = now < 0 ? -1 : (now - made) / kSecond;
  if (now < 0) {
    // only looked at
  } else if (same && (seen.text == kFreeNote || (note.maker && maker_gone(*note.maker, fd)))) {
    seen.stale = true;
  } else if (!same || made > now + kFutureSlackSeconds * kSecond) {
    // Replaced as we looked (look again), or ahead of the filesystem's
    // clock: no holder wrote that.
    seen.judgeable = false;
  } else {
    // Without a note (made by exclusive create, and its maker died before
    // writing it) only the age tells; writing it takes microseconds.
    seen.stale = now - made > (note.maker ? kStaleLockSeconds : kUnwrittenLockSeconds) * kSecond;
  }
  ::close(fd);
  return seen;
}

// Moves the stale lock file aside and removes it, unless another program
// broke it and made its own meanwhile: that one is put back. False when it
// may not be moved (another user's, in a sticky folder).
bool break_lock(const std::string& name, const Sighting& seen) {
  const std::string aside = name + "-broken-" + random_name_part();
  if (::rename(name.c_str(), aside.c_str()) != 0) return errno != EPERM && errno != EACCES;
  const Sighting moved = look_at(aside, -1);
  if (moved.st.st_ino != seen.st.st_ino || moved.text != seen.text) {
    [[maybe_unused]] const int back = ::link(aside.c_str(), name.c_str());
  }
  // A directory in the lock file's place goes too, when it holds nothing.
  if (::unlink(aside.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) ::rmdir(aside.c_str());
  return true;
}

bool write_note(int fd, const std::string& note) {
  std::size_t done = 0;
  while (done < note.size()) {
    const ssize_t n =
        ::pwrite(fd, note.data() + done, note.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // Not flushed: the exclusive creation is what excludes, and a note a
  // crash left empty is judged by its age.
  return true;
}

// A stale lock file we may not remove but may write (the folder's rights
// are the lock file's): we take it over, still as the one that was judged.
int take_over(const std::string& name, const Sighting& seen, const std::string& note) {
  const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  struct stat st {};
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 || ::fstat(fd, &st) != 0 ||
      st.st_ino != seen.st.st_ino || read_all(fd, 512) != seen.text || ::ftruncate(fd, 0) != 0 ||
      !write_note(fd, note)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The filesystem's clock: the time of a file just written beside `data`,
// or -1 where none can be written.
long long shared_now(const std::string& data) {
  const std::string probe = temporary_name(data);
  const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  const bool written = ::write(fd, "\n", 1) == 1 && ::fstat(fd, &st) == 0;
  ::close(fd);
  ::unlink(probe.c_str());
  return written ? nanoseconds(st.st_mtim) : -1;
}

enum class Exclusive { held, busy, failed };

// Filesystems without hard links: the lock file is made by exclusive
// create and written after.
bool no_hard_links(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK ||
         error == EXDEV;
}

// The lock file is a hard link to a file already holding its note, so that
// nobody ever sees it empty; where the filesystem has no hard links, it is
// made by exclusive create. That file, just written, also gives the
// filesystem's clock by which another's lock file is judged. `seen` is
// what stood in the way.
Exclusive try_exclusive(const std::string& name, const std::string& data, const std::string& note,
                        int& held, Sighting& seen) {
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
  struct stat probe {};
  const long long now = ::fstat(fd, &probe) == 0 ? nanoseconds(probe.st_mtim) : 0;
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
  seen = look_at(name, now);
  if (seen.stale && !break_lock(name, seen)) {
    held = take_over(name, seen, note);
    if (held >= 0) return Exclusive::held;
  }
  errno = EAGAIN;
  return Exclusive::busy;
}

// Who the lock file names, as a person reads it.
std::string holder_of(const Sighting& seen, const std::string& shown) {
  if (S_ISLNK(seen.st.st_mode)) return shown + " is a symbolic link to " + seen.link;
  if (S_ISDIR(seen.st.st_mode)) return shown + " is a directory";
  if (!S_ISREG(seen.st.st_mode)) return shown + " is not a regular file";
  const LockNote note = parse_note(seen.text);
  if (seen.text.empty() && seen.st.st_size > 0) {
    return shown + " (of uid " + std::to_string(seen.st.st_uid) + ") cannot be read";
  }
  if (!note.maker) return shown + " names no holder";
  std::string told = shown + " names " + (note.host.empty() ? "a machine" : note.host) +
                     ", process " + std::to_string(note.maker->pid);
  if (!seen.judgeable) return told + ", with a time ahead of the folder's clock";
  if (seen.age_seconds < 0) return told;
  return told + ", written " + std::to_string(seen.age_seconds) + " s ago";
}

std::string busy_text(const std::string& path, const std::string& name, const Sighting& seen) {
  std::string locked = "lock: another program keeps " + base_name(path) + " locked";
  if (!seen.there) return locked;
  const std::string shown = base_name(name);
  return locked + ": " + holder_of(seen, shown) + "; if no program there is saving " +
         base_name(path) + ", remove " + shown;
}

// A lock file that cannot be judged, unchanged for long, and not ours to remove.
std::string stuck_text(const std::string& path, const std::string& name, const Sighting& seen) {
  const std::string shown = base_name(name);
  return "lock: " + base_name(path) + " cannot be locked: " + holder_of(seen, shown) +
         ", unchanged for " + std::to_string(kUnchangedLockSeconds) +
         " s, and it may not be removed here; its owner (uid " + std::to_string(seen.st.st_uid) +
         ") or the folder's owner may remove it";
}

}  // namespace

// Keeps the note of a held lock fresh on the shared filesystem, so that
// others see its holder alive however long its save takes; stops once the
// lock file is no longer ours.
class NoteRefresher {
 public:
  NoteRefresher(int fd, std::string name, std::string note, std::string token)
      : fd_(fd), name_(std::move(name)), note_(std::move(note)), token_(std::move(token)) {
    // Signals stay with the program's own threads.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~NoteRefresher() {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  NoteRefresher(const NoteRefresher&) = delete;
  NoteRefresher& operator=(const NoteRefresher&) = delete;

  bool lost() const { return lost_.load(); }

 private:
  void run() {
    std::unique_lock<std::mutex> guard(mutex_);
    while (
        !wake_.wait_for(guard, std::chrono::seconds(kRefreshSeconds), [this] { return stop_; })) {
      // Read through the name: the file open here is ours whoever now has the name.
      const std::string seen = note_at(name_);
      if (seen.empty()) continue;  // our note never written (a full disk), or gone: the save asks
      if (parse_note(seen).token != token_) {
        lost_ = true;
        return;
      }
      write_note(fd_, note_);  // the filesystem stamps it with its own time
    }
  }

  int fd_;
  std::string name_;
  std::string note_;
  std::string token_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> lost_{false};
  std::thread thread_;
};

std::string lock_file_name(const std::string& path) {
  return directory_of(path) + "/." + base_name(path) + ".lock";
}

std::string exclusive_lock_name(const std::string& path) {
  return directory_of(path) + "/." + base_name(path) + ".lockfile";
}

std::string lock_lost_reason(const std::string& path) {
  return "lock: another program broke the lock on " + base_name(path) +
         " while this save ran; nothing was written";
}

FileLock::FileLock(int fd) : fd_(fd) {}

Result<FileLock> FileLock::take(const std::string& path, bool create) {
  LockWait wait;
  return take(path, create, wait);
}

Result<FileLock> FileLock::take(const std::string& path, bool create, LockWait& wait) {
  const int fd = open_lock_file(lock_file_name(path), path, create);
  if (fd < 0) return failure(std::string("lock: ") + std::strerror(errno));
  FileLock lock(fd);
  const std::string name = exclusive_lock_name(path);
  const Clock& time = clock();
  const auto started = time.now();
  if (wait.scope_ == LockWait::Scope::each_lock || !wait.deadline_) {
    wait.deadline_ = started + kLockWait;
    wait.told_ = false;
  }
  const auto deadline = *wait.deadline_;
  auto pause = std::chrono::microseconds(200);
  auto wait_more = [&] {
    const auto now = time.now();
    if (now >= deadline) return false;
    if (!wait.told_ && now - started >= kTellWaitAfter && wait.waiting_) {
      wait.told_ = true;
      wait.waiting_(base_name(path));
    }
    time.sleep(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
    return true;
  };
  bool ofd = true;
  while (!try_lock(fd, ofd)) {
    if (locks_unsupported(errno)) break;  // the lock file below keeps us apart
    const bool contended = errno == EAGAIN || errno == EACCES || errno == EINTR;
    if (!contended) return failure(std::string("lock: ") + std::strerror(errno));
    if (!wait_more()) return failure(busy_text(path, name, look_at(name, shared_now(path))));
  }
  // Temporary files of killed programs go before the note below puts one
  // of ours beside them, so that a kill now leaves ours alone. No other
  // program here makes one while this lock is ours, so none is taken for
  // abandoned in the instant before its maker marks it (without such locks
  // no maker is proved gone at all).
  remove_stale_temporaries(path);
  lock.token_ = random_name_part();
  const std::string note = note_text(path, lock.token_);
  // A lock file that cannot be judged, and since when it has not changed.
  std::optional<Sighting> unjudged;
  std::chrono::steady_clock::time_point unjudged_since;
  for (;;) {
    Sighting seen;
    const Exclusive got = try_exclusive(name, path, note, lock.held_fd_, seen);
    if (got == Exclusive::held) break;
    if (got == Exclusive::failed) {
      // A load in a folder it may not write reads all the same; a save
      // without the lock every machine honours is refused.
      if (!create && (errno == EACCES || errno == EROFS || errno == EPERM)) return lock;
      return failure(std::string("lock: ") + base_name(name) + ": " + std::strerror(errno));
    }
    if (seen.there && !seen.judgeable) {
      if (!unjudged || !unjudged->same_as(seen)) {
        unjudged = seen;
        unjudged_since = time.now();
      } else if (time.now() - unjudged_since >= std::chrono::seconds(kUnchangedLockSeconds)) {
        // No holder leaves its lock file unchanged that long.
        if (!break_lock(name, seen)) return failure(stuck_text(path, name, seen));
        unjudged.reset();
        continue;
      }
    } else {
      unjudged.reset();
    }
    if (!wait_more()) return failure(busy_text(path, name, seen));
  }
  lock.held_name_ = name;
  lock.refresher_ = std::make_unique<NoteRefresher>(lock.held_fd_, name, note, lock.token_);
  return lock;
}

bool FileLock::still_held() const {
  if (held_fd_ < 0) return true;  // none was made: a read where it may not write
  if (refresher_ && refresher_->lost()) return false;
  // The token tells, read through the name: inode numbers are not kept
  // across names on every network filesystem (sshfs). A note a full disk
  // kept us from writing leaves the file itself to tell.
  const std::string note = note_at(held_name_);
  if (!note.empty()) return parse_note(note).token == token_;
  struct stat held {};
  struct stat named {};
  return ::fstat(held_fd_, &held) == 0 && ::lstat(held_name_.c_str(), &named) == 0 &&
         held.st_ino == named.st_ino && held.st_dev == named.st_dev && held.st_size == 0;
}

void FileLock::release() {
  refresher_.reset();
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
    : fd_(std::exchange(other.fd_, -1)),
      held_fd_(std::exchange(other.held_fd_, -1)),
      held_name_(std::move(other.held_name_)),
      token_(std::move(other.token_)),
      refresher_(std::move(other.refresher_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    held_fd_ = std::exchange(other.held_fd_, -1);
    held_name_ = std::move(other.held_name_);
    token_ = std::move(other.token_);
    refresher_ = std::move(other.refresher_);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

}  // namespace tagsmith
