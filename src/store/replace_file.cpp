#include "store/replace_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/read_all.hpp"
#include "platform/settings.hpp"
#include "result/result.hpp"
#include "store/file_attrs.hpp"
#include "store/file_ops.hpp"
#include "store/lock_holder.hpp"
#include "store/paths.hpp"
#include "store/recovery_copy.hpp"
#include "store/write_permission.hpp"

namespace tagsmith {
namespace {

constexpr std::size_t kRandomDigits = 32;
constexpr std::size_t kCopyLimit = settings::kLargestCopy;

// The step that failed and the system's reason ("write: No space left on device").
tl::unexpected<Error> step_failed(const char* step) {
  return failure(std::string(step) + ": " + std::strerror(errno));
}

bool trusted_link_owner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

Result<> write_all(const FileOps& ops, int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return step_failed("write");
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

void sync_directory(const FileOps& ops, const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ops.fsync(fd);  // the names are in place: a failure here changes nothing
    ::close(fd);
  }
}

// A new file with `bytes`, flushed; removed again on failure.
Result<> write_new(const FileOps& ops, const std::string& path, mode_t mode, std::string_view bytes,
                   const struct stat* like, const std::string& like_path, bool& attributes_kept,
                   bool exact_mode = false) {
  const int fd = ops.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return step_failed("open");
  mark_alive(fd);
  if (exact_mode) ::fchmod(fd, mode);
  if (like == nullptr) share_with_folder_group(fd, directory_of(path), mode);
  attributes_kept = like == nullptr || keep_attributes(like_path, *like, fd);
  if (!attributes_kept) {
    ops.close(fd);
    ::unlink(path.c_str());
    return {};
  }
  Result<> written = write_all(ops, fd, bytes);
  if (written && ops.fsync(fd) != 0) written = step_failed("fsync");
  if (ops.close(fd) != 0 && written) written = step_failed("close");
  if (!written) ::unlink(path.c_str());
  return written;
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
Result<> overwrite(const FileOps& ops, const std::string& target, std::string_view bytes,
                   bool& touched) {
  touched = false;
  const int fd = open_in_place(ops, target);
  if (fd < 0) return step_failed("open");
  touched = true;
  Result<> written;
  if (::ftruncate(fd, 0) != 0) written = step_failed("truncate");
  if (written) written = write_all(ops, fd, bytes);
  if (written && ops.fsync(fd) != 0) written = step_failed("fsync");
  if (ops.close(fd) != 0 && written) written = step_failed("close");
  return written;
}

// The file as it stands, to name the state a recovery copy starts from.
std::string current_bytes(const std::string& target) {
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string();
  std::string bytes = read_all(fd, kCopyLimit).value_or(std::string());
  ::close(fd);
  return bytes;
}

// The file stays the same inode, so it keeps its owner, group, mode and
// ACL. A complete copy is in place first: a crash half-way through the
// rewrite is completed from it by the next program that takes the lock.
Result<> rewrite_in_place(const FileOps& ops, const std::string& target, const struct stat& old,
                          std::string_view bytes, const CommitCheck& before_commit) {
  const std::string directory = directory_of(target);
  const std::string copy = in_place_copy_name(target);
  const std::string temp = temporary_name(target);
  const std::string copy_bytes =
      recovery_copy_bytes(base_name(target), old, current_bytes(target), bytes);
  bool unused = true;
  // Readable as the file is, whatever the umask: whoever comes next and
  // may read the file completes the rewrite from it.
  if (auto written =
          write_new(ops, temp, old.st_mode & 0666, copy_bytes, nullptr, "", unused, true);
      !written) {
    return written;
  }
  if (before_commit) {
    if (auto ours = before_commit(); !ours) {
      ::unlink(temp.c_str());
      return ours;
    }
  }
  struct stat placed {};
  ::lstat(temp.c_str(), &placed);
  if (ops.rename(temp.c_str(), copy.c_str()) != 0) {
    // In a sticky folder another user's copy cannot be replaced; without
    // ours the rewrite could not be completed after a crash.
    const auto in_the_way =
        errno == EPERM || errno == EACCES
            ? failure("rename: a file of another user is in the way: " + base_name(copy))
            : step_failed("rename");
    ::unlink(temp.c_str());
    return in_the_way;
  }
  sync_directory(ops, directory);
  if (before_commit) {
    if (auto ours = before_commit(); !ours) {
      // Our copy must not complete anything for the lock's new holder.
      struct stat now {};
      if (::lstat(copy.c_str(), &now) == 0 && now.st_ino == placed.st_ino) ::unlink(copy.c_str());
      return ours;
    }
  }
  bool touched = false;
  if (auto written = overwrite(ops, target, bytes, touched); !written) {
    // A file cut short keeps the copy that completes it; an untouched one
    // needs none.
    if (!touched) ::unlink(copy.c_str());
    return written;
  }
  ::unlink(copy.c_str());
  sync_directory(ops, directory);
  return {};
}

bool hex_digits(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A temporary file of a save, "<prefix><maker>-<32 hex>", whose maker is
// gone. Anything else may belong to a save still running, here or on
// another machine.
bool is_abandoned_temporary(int dir, const std::string& entry, const std::string& prefix) {
  if (entry.size() <= prefix.size() + kRandomDigits + 1 ||
      entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  const std::size_t random_at = entry.size() - kRandomDigits;
  if (entry[random_at - 1] != '-' || !hex_digits(entry, random_at)) return false;
  const auto maker = parse_maker(entry.substr(prefix.size(), random_at - 1 - prefix.size()));
  if (!maker || maker->machine != this_machine()) return false;
  const int fd = ::openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const bool gone = maker_gone(*maker, fd);
  if (fd >= 0) ::close(fd);
  return gone;
}

// Whether the copy's owner may write the file itself. A new file takes its
// creator's group unless the folder hands out its own, so the copy's group
// is one its owner belongs to.
bool owner_may_write(const struct stat& copy, const std::string& target,
                     const struct stat& target_st) {
  std::vector<gid_t> groups = groups_of(copy.st_uid);
  struct stat folder {};
  if (::stat(directory_of(target).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) == 0) {
    groups.push_back(copy.st_gid);
  }
  return may_write(copy.st_uid, groups, target_st, access_acl(target));
}

// A copy is judged once: when it cannot be removed afterwards (a sticky
// folder, another user's copy), a note of ours beside it says so, and the
// copy is not judged, nor applied, again.
std::string judged_name(const std::string& copy) { return copy + "-judged"; }

std::string judged_note(const std::string& copy_bytes) {
  return "judged " + std::to_string(content_hash(copy_bytes)) + "\n";
}

bool already_judged(const std::string& copy, const std::string& copy_bytes,
                    const std::string& target, const struct stat& target_st) {
  const std::string name = judged_name(copy);
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                    owner_may_write(st, target, target_st);
  const bool judged = ours && read_all(fd, 256) == judged_note(copy_bytes);
  ::close(fd);
  return judged;
}

void done_with(const std::string& copy, const std::string& copy_bytes) {
  if (::unlink(copy.c_str()) == 0 || errno == ENOENT) {
    ::unlink(judged_name(copy).c_str());
    return;
  }
  const std::string name = judged_name(copy);
  ::unlink(name.c_str());
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return;
  const std::string note = judged_note(copy_bytes);
  [[maybe_unused]] const ssize_t n = ::write(fd, note.data(), note.size());
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string temporary_prefix(const std::string& target) {
  return directory_of(target) + "/." + base_name(target) + ".tagsmith-";
}

std::string in_place_copy_name(const std::string& target) {
  return temporary_prefix(target) + "copy";
}

std::string temporary_name(const std::string& target) {
  return temporary_prefix(target) + holder_text(this_process(directory_of(target))) + "-" +
         random_name_part();
}

Result<std::string> link_end(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;  // a new file
      return step_failed("stat");
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (!trusted_link_owner(st.st_uid)) {
      return failure("refused: " + path + " is a symbolic link of another user (uid " +
                     std::to_string(st.st_uid) + ")");
    }
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return step_failed("readlink");
    link[length] = '\0';
    path = link[0] == '/' ? std::string(link) : directory_of(path) + "/" + link;
  }
  errno = ELOOP;
  return step_failed("open");
}

Result<std::string> save_target(const std::string& name) {
  auto path = link_end(name);
  if (!path) return path;
  struct stat st {};
  if (::lstat(path->c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    return step_failed("stat");
  }
  if (S_ISREG(st.st_mode)) return path;
  return failure("refused: " + *path + " is not a regular file");
}

Result<> replace_file(const std::string& name, std::string_view bytes, mode_t create_mode,
                      const CommitCheck& before_commit) {
  const FileOps& ops = file_ops();
  const auto resolved = save_target(name);
  if (!resolved) return tl::unexpected(resolved.error());
  const std::string& target = *resolved;

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && ::access(target.c_str(), W_OK) != 0) return step_failed("open");

  const std::string temp = temporary_name(target);
  bool attributes_kept = true;
  if (auto written = write_new(ops, temp, existed ? (old.st_mode & 0666) : create_mode, bytes,
                               existed ? &old : nullptr, target, attributes_kept);
      !written) {
    return written;
  }
  if (!attributes_kept) return rewrite_in_place(ops, target, old, bytes, before_commit);
  if (before_commit) {
    if (auto ours = before_commit(); !ours) {
      ::unlink(temp.c_str());
      return ours;
    }
  }
  if (ops.rename(temp.c_str(), target.c_str()) != 0) {
    const auto renamed = step_failed("rename");
    ::unlink(temp.c_str());
    return renamed;
  }
  // The rename itself reaches the disk with the directory.
  sync_directory(ops, directory_of(target));
  return {};
}

std::optional<std::string> finish_interrupted_rewrite(const std::string& target) {
  const std::string copy = in_place_copy_name(target);
  const std::string told = "a file that is not a save of " + base_name(target) +
                           " was left beside it: " + base_name(copy);
  struct stat st {};
  if (::lstat(copy.c_str(), &st) != 0) {
    ::unlink(judged_name(copy).c_str());  // its copy is gone
    return std::nullopt;
  }
  struct stat target_st {};
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || ::stat(target.c_str(), &target_st) != 0 ||
      !S_ISREG(target_st.st_mode) || !owner_may_write(st, target, target_st)) {
    return told;
  }
  const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return told;
  struct stat opened {};
  const bool same =
      ::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev;
  const auto read = same ? read_all(fd, kCopyLimit) : tl::unexpected(ReadFailure{});
  ::close(fd);
  const std::string bytes = read.value_or(std::string());
  const auto parsed = read ? parse_recovery_copy(bytes) : std::nullopt;
  if (!parsed || parsed->file != base_name(target)) return told;
  if (already_judged(copy, bytes, target, target_st)) {
    if (::unlink(copy.c_str()) == 0) ::unlink(judged_name(copy).c_str());  // by its owner, say
    return std::nullopt;
  }
  // The file was replaced since (another inode): the copy completes
  // nothing. Otherwise the interrupted rewrite left the file as it was, or
  // emptied and partly written; anything else is a later save, which the
  // copy must not undo.
  const std::string now = current_bytes(target);
  const bool same_file = parsed->device == static_cast<std::uint64_t>(target_st.st_dev) &&
                         parsed->inode == static_cast<std::uint64_t>(target_st.st_ino);
  const bool as_before = now.size() == parsed->from_size && content_hash(now) == parsed->from_hash;
  const bool cut_short =
      now.size() < parsed->bytes.size() && parsed->bytes.compare(0, now.size(), now) == 0;
  if (same_file && (as_before || cut_short)) {
    const FileOps& ops = file_ops();
    bool touched = false;
    if (!overwrite(ops, target, parsed->bytes, touched)) return std::nullopt;  // next time
    sync_directory(ops, directory_of(target));
  }
  done_with(copy, bytes);
  return std::nullopt;
}

void remove_stale_temporaries(const std::string& target) {
  const std::string prefix = "." + base_name(target) + ".tagsmith-";
  DIR* dir = ::opendir(directory_of(target).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (is_abandoned_temporary(::dirfd(dir), entry->d_name, prefix)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

Result<std::unique_ptr<FileReplacement>> FileReplacement::open(const std::string& name,
                                                               mode_t create_mode) {
  const FileOps& ops = file_ops();
  const auto resolved = save_target(name);
  if (!resolved) return tl::unexpected(resolved.error());
  std::unique_ptr<FileReplacement> out(new FileReplacement);  // NOLINT: private constructor
  out->target_ = *resolved;
  out->existed_ = ::stat(out->target_.c_str(), &out->old_) == 0;
  if (out->existed_ && ::access(out->target_.c_str(), W_OK) != 0) return step_failed("open");
  out->temp_ = temporary_name(out->target_);
  const mode_t mode = out->existed_ ? (out->old_.st_mode & 0666) : create_mode;
  out->fd_ =
      ops.open(out->temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (out->fd_ < 0) return step_failed("open");
  mark_alive(out->fd_);
  if (!out->existed_) share_with_folder_group(out->fd_, directory_of(out->temp_), mode);
  out->attributes_kept_ = !out->existed_ || keep_attributes(out->target_, out->old_, out->fd_);
  return out;
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) file_ops().close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

Result<> FileReplacement::write(std::string_view bytes) {
  if (fd_ < 0) return failure("write: the file is closed");
  return write_all(file_ops(), fd_, bytes);
}

Result<> FileReplacement::commit() {
  const FileOps& ops = file_ops();
  if (fd_ < 0) return failure("write: the file is closed");
  Result<> written;
  if (ops.fsync(fd_) != 0) written = step_failed("fsync");
  if (ops.close(fd_) != 0 && written) written = step_failed("close");
  fd_ = -1;
  if (!written) return written;
  if (!attributes_kept_) {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return step_failed("open");
    const auto bytes = read_all(fd, SIZE_MAX);
    ::close(fd);
    if (!bytes) return failure("read: the new file could not be read back");
    return rewrite_in_place(ops, target_, old_, *bytes, {});
  }
  if (ops.rename(temp_.c_str(), target_.c_str()) != 0) return step_failed("rename");
  committed_ = true;
  sync_directory(ops, directory_of(target_));
  return {};
}

}  // namespace tagsmith
