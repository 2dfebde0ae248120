// Two users (not root) in a group-writable folder take turns adding, with
// and without an ACL that grants the second user the file: the owner,
// group, mode and ACL of add.dta are what they were, and both can go on.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::add_one;
using testing_support::named_record;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

// Runs two terminal sessions of one program under two uids on the same record file and compares
// its owner, group, mode and ACL after each add with a snapshot taken before either session
// starts. The test parameter picks how the second uid may write: through the group bits or through
// a named ACL entry. The set-up order matters: chmod on a file that has an ACL rewrites its mask,
// so the ACL goes on last and the snapshot follows it.
constexpr gid_t kGroup = 1500;
constexpr uid_t kOwner = 1501;  // owns add.dta
constexpr uid_t kOther = 1502;  // may write it, through the group or the ACL

// A POSIX access ACL as the kernel stores it in system.posix_acl_access.
std::string acl_bytes(const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::string bytes;
  auto put = [&](std::uint32_t value, int size) {
    // Low byte first whatever the host's byte order: kOther, 1502 or 0x5DE, as an id becomes DE 05
    // 00 00.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(2, 4);  // version
  for (const auto& [tag, perm, id] : entries) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return bytes;
}

// The id of entries that name no particular user or group; only the kUser entry below carries a
// real uid.
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOtherEntry = 0x20;

// No ACL and a failed read both give an empty string, so the caller has to check which of them it
// expects.
std::string acl_of(const std::string& path) {
  char buf[1024];
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

SessionOptions as_user(const TempDir& dir, uid_t uid) {
  SessionOptions options;
  options.program = "/usr/bin/setpriv";
  // Both users get kGroup as their group, and root's supplementary groups are dropped so that they
  // cannot open the file by another way.
  options.args = {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(kGroup),
                  "--clear-groups", TAGSMT32_PATH};
  options.cwd = dir.path();
  return options;
}

struct Folder {
  const char* name;
  mode_t mode;
  bool acl;  // the other user is granted the file by an ACL, not by the group
};

class TwoUsers : public ::testing::TestWithParam<Folder> {};

TEST_P(TwoUsers, OwnerGroupModeAndAclStayAndBothCanAdd) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run programs as two other users";
  const Folder& setup = GetParam();
  TempDir dir;
  ASSERT_EQ(::chown(dir.path().c_str(), 0, kGroup), 0);
  // The setgid bit gives files created here the folder's group; with no sticky bit either user may
  // also replace or remove the other's files.
  ASSERT_EQ(::chmod(dir.path().c_str(), 02770), 0);
  dir.write("tagsmt.cfg", "C\n");
  ASSERT_EQ(::chmod(dir.file("tagsmt.cfg").c_str(), 0644), 0);
  const std::string file = dir.file("add.dta");
  dir.write("add.dta", testing_support::record_bytes(named_record("OLD")));
  ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), setup.mode), 0);
  if (setup.acl) {
    // Entries stand in ascending tag order, which the kernel requires. The owning group gets
    // nothing, so kOther can write only through its own entry. The mask shows up as the group
    // bits, so the mode reads 0660 after this, not 0640.
    const std::string acl = acl_bytes({{kUserObj, 6, kUndefined},
                                       {kUser, 6, kOther},
                                       {kGroupObj, 0, kUndefined},
                                       {kMask, 6, kUndefined},
                                       {kOtherEntry, 0, kUndefined}});
    ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
  }
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const std::string acl_before = acl_of(file);
  // Without this an ACL that could not be read would be empty before and after, and the
  // comparisons below would pass for nothing.
  ASSERT_EQ(acl_before.empty(), !setup.acl);

  PtySession owner(as_user(dir, kOwner));
  PtySession other(as_user(dir, kOther));
  ASSERT_TRUE(testing_support::at_menu(owner));
  ASSERT_TRUE(testing_support::at_menu(other));
  std::vector<std::string> names = {"OLD"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The user who does not own the file goes first, so the file grows as OLD, OTHER0, OWNER0,
    // OTHER1, OWNER1.
    for (PtySession* s : {&other, &owner}) {
      const std::string name = (s == &owner ? "OWNER" : "OTHER") + std::to_string(round);
      ASSERT_TRUE(add_one(*s, name, static_cast<int>(names.size())));
      names.push_back(name);
      struct stat now {};
      // Looked up by path each time, so a new file put in place under the same name is checked
      // too.
      ASSERT_EQ(::stat(file.c_str(), &now), 0);
      EXPECT_EQ(now.st_uid, before.st_uid);
      EXPECT_EQ(now.st_gid, before.st_gid);
      EXPECT_EQ(now.st_mode, before.st_mode);
      EXPECT_EQ(testing_support::escaped(acl_of(file)), testing_support::escaped(acl_before));
      EXPECT_EQ(testing_support::save_leftovers(dir.path()), std::set<std::string>{});
    }
  }
  std::string expected;
  for (const std::string& name : names)
    expected += testing_support::record_bytes(named_record(name));
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")), testing_support::escaped(expected));
  EXPECT_TRUE(testing_support::quits_cleanly(owner));
  EXPECT_TRUE(testing_support::quits_cleanly(other));
}

INSTANTIATE_TEST_SUITE_P(Folders, TwoUsers,
                         ::testing::Values(Folder{"GroupWritable", 0664, false},
                                           Folder{"AclForTheOtherUser", 0640, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
