/*
 * Works out from a file's stat data, its raw access ACL and a list of groups whether a user may
 * write it, without acting as that user. may_write() passes uid 0, then follows the ACL if it
 * parses and the mode bits if not. Its inputs come from the caller, which can get them from
 * groups_of() and access_acl(). No state is kept between calls.
 */
#include "store/write_permission.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tagsmith {
namespace {

// The kernel's layout of system.posix_acl_access: a version, then entries
// of tag (2 bytes), permissions (2) and id (4), little-endian.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08,
                        kMask = 0x10, kOther = 0x20;
constexpr std::uint16_t kWrite = 2;

struct Entry {
  std::uint16_t tag;
  std::uint16_t perm;
  std::uint32_t id;
};

// Starts at the highest byte, so 02 00 00 00 gives 2. The caller makes sure that `size` bytes
// exist at `at`.
std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

bool parse(const std::string& acl, std::vector<Entry>& entries) {
  // The length tests come first, so little() stays inside the string; three entries make 4 + 3 * 8
  // = 28 bytes.
  if (acl.size() < 4 || (acl.size() - 4) % 8 != 0 || little(acl, 0, 4) != kVersion) return false;
  for (std::size_t at = 4; at < acl.size(); at += 8) {
    entries.push_back({static_cast<std::uint16_t>(little(acl, at, 2)),
                       static_cast<std::uint16_t>(little(acl, at + 2, 2)), little(acl, at + 4, 4)});
  }
  return true;
}

bool in(const std::vector<gid_t>& groups, gid_t gid) {
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

bool mode_lets_write(uid_t uid, const std::vector<gid_t>& groups, const struct stat& st) {
  // The first class that fits decides: with mode 0466 the owner is refused although group and
  // others may write.
  if (uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
  if (in(groups, st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

// The access check of the kernel (acl_permission_check) for writing.
bool acl_lets_write(uid_t uid, const std::vector<gid_t>& groups, const struct stat& st,
                    const std::vector<Entry>& entries) {
  // Without a mask entry, 7 lets all three permission bits through.
  std::uint16_t mask = 7;
  for (const Entry& e : entries) {
    if (e.tag == kMask) mask = e.perm;
  }
  for (const Entry& e : entries) {
    if (e.tag == kUserObj && uid == st.st_uid) return (e.perm & kWrite) != 0;
    // Unlike the owner's entry, this one is limited by the mask: 6 under mask 4 gives no write.
    if (e.tag == kUser && e.id == uid) return (e.perm & mask & kWrite) != 0;
  }
  bool group_matched = false;
  for (const Entry& e : entries) {
    const bool matches =
        (e.tag == kGroupObj && in(groups, st.st_gid)) || (e.tag == kGroup && in(groups, e.id));
    if (!matches) continue;
    group_matched = true;
    if ((e.perm & mask & kWrite) != 0) return true;
  }
  // A matching group that grants nothing ends the check; the entry for others is not consulted.
  if (group_matched) return false;
  for (const Entry& e : entries) {
    if (e.tag == kOther) return (e.perm & kWrite) != 0;
  }
  return false;
}

}  // namespace

bool may_write(uid_t uid, const std::vector<gid_t>& groups, const struct stat& st,
               const std::string& acl) {
  if (uid == 0) return true;
  std::vector<Entry> entries;
  if (acl.empty() || !parse(acl, entries)) return mode_lets_write(uid, groups, st);
  return acl_lets_write(uid, groups, st, entries);
}

std::vector<gid_t> groups_of(uid_t uid) {
  std::vector<gid_t> groups;
  // Holds the strings `pw` points to, so it must outlive the use of pw.pw_name below.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) {
    return groups;
  }
  int count = 64;
  for (int tries = 0; tries < 4; ++tries) {
    groups.resize(static_cast<std::size_t>(count));
    const int n = count;
    if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return groups;
    }
    // If the call did not raise `count`, double it, 64 to 128, so the next try has more room.
    if (count <= n) count = n * 2;
  }
  groups.assign(1, pw.pw_gid);
  return groups;
}

std::string access_acl(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace tagsmith
