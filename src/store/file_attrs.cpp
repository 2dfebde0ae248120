#include "store/file_attrs.hpp"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

namespace tagsmith {
namespace {

// Attribute names, NUL-separated as the kernel lists them.
std::set<std::string> split_names(const std::vector<char>& list) {
  std::set<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::string name(list.data() + at);
    if (!name.empty()) names.insert(name);
    at += name.size() + 1;
  }
  return names;
}

template <typename List>
bool names_of(List list, std::set<std::string>& names) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // no attributes on this filesystem
    std::vector<char> buf(static_cast<std::size_t>(size) + 1, '\0');
    const ssize_t got = list(buf.data(), buf.size() - 1);
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return false;
    buf.resize(static_cast<std::size_t>(got));
    names = split_names(buf);
    return true;
  }
  return false;
}

bool copy_xattrs(const std::string& old_path, int fd) {
  std::set<std::string> old_names;
  std::set<std::string> new_names;
  if (!names_of([&](char* b, size_t n) { return ::listxattr(old_path.c_str(), b, n); },
                old_names) ||
      !names_of([&](char* b, size_t n) { return ::flistxattr(fd, b, n); }, new_names)) {
    return false;
  }
  for (const std::string& name : old_names) {
    const ssize_t size = ::getxattr(old_path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(size) + 1);
    const ssize_t got = ::getxattr(old_path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0) return false;
    if (::fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(got), 0) != 0) {
      return false;
    }
  }
  // What the new file was given by the folder (a default ACL) and the old
  // one did not have.
  for (const std::string& name : new_names) {
    if (old_names.count(name) == 0 && ::fremovexattr(fd, name.c_str()) != 0) return false;
  }
  return true;
}

}  // namespace

bool keep_attributes(const std::string& old_path, const struct stat& old, int fd) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
  return copy_xattrs(old_path, fd);
}

void share_with_folder_group(int fd, const std::string& folder, mode_t mode) {
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return;
  const bool default_acl = ::getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0) > 0;
  if ((dir.st_mode & S_ISGID) == 0 && !default_acl) return;
  // Not a member of the folder's group: the file keeps ours.
  [[maybe_unused]] const int group = ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
  struct stat st {};
  if ((dir.st_mode & S_IWGRP) == 0 || ::fstat(fd, &st) != 0) return;
  ::fchmod(fd, (st.st_mode & 07777) | (mode & (S_IRGRP | S_IWGRP)));
}

}  // namespace tagsmith
