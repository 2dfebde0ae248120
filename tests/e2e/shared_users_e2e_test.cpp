// Two real users (not root) on one shared folder, through the companion:
// a recovery copy planted by one is never applied to the other's file; one
// left by a killed save of a user who may write the file is applied once,
// and nothing is lost; in a group folder a restrictive umask does not lock
// the colleague out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/screens.hpp"
#include "store/recovery_copy.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::named_record;
using testing_support::TempDir;

constexpr gid_t kGroup = 1500;
constexpr uid_t kOwner = 1501;  // owns add.dta
constexpr uid_t kOther = 1502;  // another clerk
constexpr const char* kCopy = ".add.dta.tagsmith-copy";
const std::string kTold =
    "tagsmith: note: a file that is not a save of add.dta was left beside it: "
    ".add.dta.tagsmith-copy\n";

// `tagsmith args...` as `uid` (primary group `gid`, also in kGroup), under
// `umask`; with `prefix` (strace) in front of it all.
CommandResult as_user(const TempDir& dir, uid_t uid, const std::vector<std::string>& args,
                      const std::vector<std::string>& prefix = {}, const char* umask = "022",
                      gid_t gid = kGroup) {
  Command c;
  std::vector<std::string> argv = prefix;
  for (const std::string& a :
       {std::string("/usr/bin/setpriv"), "--reuid=" + std::to_string(uid),
        "--regid=" + std::to_string(gid), "--groups=" + std::to_string(kGroup), std::string("--"),
        std::string("/bin/sh"), std::string("-c"),
        std::string("umask ") + umask + "; exec \"$0\" \"$@\"", std::string(TAGSMITH_PATH)}) {
    argv.push_back(a);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  c.program = argv.front();
  c.args.assign(argv.begin() + 1, argv.end());
  c.cwd = dir.path();
  return run_command(c);
}

std::string records_of(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) bytes += testing_support::record_bytes(named_record(name));
  return bytes;
}

std::string csv_of(const std::string& name) {
  return "line1,line2,line3,line4,line5\n" + name + ",,,,\n";
}

// A folder anyone may write, sticky: nobody removes another's files.
void sticky_folder(const TempDir& dir) {
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  dir.write("a.csv", csv_of("FROM A"));
  dir.write("b.csv", csv_of("FROM B"));
  ASSERT_EQ(::chmod(dir.file("a.csv").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.file("b.csv").c_str(), 0644), 0);
}

void owned(const TempDir& dir, const char* name, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::chown(dir.file(name).c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(dir.file(name).c_str(), mode), 0);
}

class SharedUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run programs as two other users";
  }
};

// The other user may not write A's add.dta but can put a file beside it;
// well-formed or not, it is told and never applied, and A's saves hold.
TEST_F(SharedUsers, APlantedCopyInAStickyFolderIsNeverApplied) {
  TempDir dir;
  sticky_folder(dir);
  dir.write("add.dta", records_of({"OWNER'S"}));
  owned(dir, "add.dta", kOwner, kGroup, 0644);
  dir.write(".add.dta.lock", "");
  owned(dir, ".add.dta.lock", kOwner, kOwner, 0666);
  // What the other user could write: a copy naming add.dta as it stands.
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("add.dta").c_str(), &st), 0);
  const std::string planted = tagsmith::recovery_copy_bytes("add.dta", st, records_of({"OWNER'S"}),
                                                            records_of({"PLANTED"}));
  const CommandResult plant =
      as_user(dir, kOther, {"import", "b.csv"});  // may not write it: refused
  EXPECT_EQ(plant.status.code, 1) << plant.err;
  dir.write(kCopy, planted);
  owned(dir, kCopy, kOther, kOther, 0644);  // not of add.dta's group

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const CommandResult list = as_user(dir, kOwner, {"list", "--csv"});
    EXPECT_EQ(list.status.code, 0) << list.err;
    EXPECT_EQ(list.err, kTold);
    EXPECT_EQ(dir.read(kCopy), planted);
  }
  const CommandResult add = as_user(dir, kOwner, {"import", "a.csv"});
  EXPECT_EQ(add.status.code, 0) << add.err;
  EXPECT_EQ(add.out, "Imported 1 address as entry 2.\n");
  EXPECT_EQ(add.err, kTold);
  const CommandResult after = as_user(dir, kOwner, {"list"});
  EXPECT_EQ(after.err, kTold);
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(records_of({"OWNER'S", "FROM A"})));
  EXPECT_EQ(dir.read(kCopy), planted);
}

// The other user may write add.dta (through the group) but does not own
// it, so saves in place; killed there, its copy completes the save once.
// In the sticky folder the owner cannot remove it: later saves stand.
TEST_F(SharedUsers, AKilledSaveInPlaceIsCompletedOnceAndLaterSavesStand) {
  TempDir dir;
  sticky_folder(dir);
  dir.write("add.dta", records_of({"OWNER'S"}));
  owned(dir, "add.dta", kOwner, kGroup, 0664);
  struct stat before {};
  ASSERT_EQ(::stat(dir.file("add.dta").c_str(), &before), 0);

  // Killed as it begins rewriting add.dta, its copy complete beside it.
  const CommandResult killed = as_user(
      dir, kOther, {"import", "b.csv"},
      {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "inject=ftruncate:signal=SIGKILL"});
  EXPECT_EQ(killed.out, "") << killed.err;
  ASSERT_TRUE(dir.exists(kCopy)) << killed.err;
  struct stat copy {};
  ASSERT_EQ(::lstat(dir.file(kCopy).c_str(), &copy), 0);
  EXPECT_EQ(copy.st_uid, kOther);

  const CommandResult first = as_user(dir, kOwner, {"list", "--csv"});
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(records_of({"OWNER'S", "FROM B"})));
  EXPECT_TRUE(dir.exists(kCopy)) << "the owner cannot remove it in a sticky folder";

  const CommandResult add = as_user(dir, kOwner, {"import", "a.csv"});
  EXPECT_EQ(add.out, "Imported 1 address as entry 3.\n") << add.err;
  // Back to what the file held when the copy was made: still not applied.
  const CommandResult cut = as_user(dir, kOwner, {"delete", "2", "3"});
  EXPECT_EQ(cut.status.code, 0) << cut.err;
  for (uid_t uid : {kOwner, kOwner, kOther, kOwner}) {
    const CommandResult list = as_user(dir, uid, {"list", "--csv"});
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
              testing_support::escaped(records_of({"OWNER'S"})));
  }
  // The other user removed its copy; the owner then its note beside it.
  EXPECT_FALSE(dir.exists(kCopy));
  EXPECT_EQ(testing_support::save_leftovers(dir.path()), std::set<std::string>{});
  struct stat now {};
  ASSERT_EQ(::stat(dir.file("add.dta").c_str(), &now), 0);
  EXPECT_EQ(now.st_uid, before.st_uid);
  EXPECT_EQ(now.st_gid, before.st_gid);
  EXPECT_EQ(now.st_mode, before.st_mode);
}

// A folder of the group (set-group-ID, group-writable): files the first
// clerk makes under umask 077 take the group and its write right, so the
// colleague can go on saving both.
TEST_F(SharedUsers, FilesMadeInAGroupFolderStayTheGroupsUnderARestrictiveUmask) {
  TempDir dir;
  ASSERT_EQ(::chown(dir.path().c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 02770), 0);
  dir.write("a.csv", csv_of("FROM A"));
  dir.write("b.csv", csv_of("FROM B"));
  const CommandResult header =
      as_user(dir, kOwner, {"header", "--set", "SENDER", "1 ST", "", "", ""}, {}, "077", kOwner);
  ASSERT_EQ(header.status.code, 0) << header.err;
  const CommandResult first = as_user(dir, kOwner, {"import", "a.csv"}, {}, "077", kOwner);
  ASSERT_EQ(first.status.code, 0) << first.err;
  for (const char* name : {"add.dta", "header.dta"}) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
  }
  const CommandResult other_header =
      as_user(dir, kOther, {"header", "--set", "COLLEAGUE", "2 ST", "", "", ""}, {}, "077", kOther);
  EXPECT_EQ(other_header.status.code, 0) << other_header.err;
  const CommandResult other_add = as_user(dir, kOther, {"import", "b.csv"}, {}, "077", kOther);
  EXPECT_EQ(other_add.out, "Imported 1 address as entry 2.\n") << other_add.err;
  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")),
            testing_support::escaped(records_of({"FROM A", "FROM B"})));
  EXPECT_EQ(dir.read("header.dta"), "COLLEAGUE\n2 ST\n\n\n\n");
}

}  // namespace

namespace {

// In a sticky folder another user plants a lock file that cannot be judged
// (a symbolic link to nowhere) and that nobody else may remove: a save
// waits, then is refused, naming the lock file, that it is a link, and who
// may remove it; nothing is written. Once its owner removes it, saves go on.
TEST_F(SharedUsers, APlantedLockThatMayNotBeRemovedIsNamedWithItsOwner) {
  TempDir dir;
  sticky_folder(dir);
  dir.write("add.dta", records_of({"OWNER'S"}));
  owned(dir, "add.dta", kOwner, kGroup, 0664);
  ASSERT_EQ(::symlink("nowhere", dir.file(".add.dta.lockfile").c_str()), 0);
  ASSERT_EQ(::lchown(dir.file(".add.dta.lockfile").c_str(), kOther, kOther), 0);
  const CommandResult refused = as_user(dir, kOwner, {"import", "a.csv"});
  EXPECT_EQ(refused.status.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "tagsmith: add.dta was not saved: lock: add.dta cannot be locked: .add.dta.lockfile "
            "is a symbolic link to nowhere, unchanged for 5 s, and it may not be removed here; "
            "its owner (uid " +
                std::to_string(kOther) + ") or the folder's owner may remove it\n");
  EXPECT_EQ(dir.read("add.dta"), records_of({"OWNER'S"}));
  // Its owner removes it.
  ASSERT_EQ(::unlink(dir.file(".add.dta.lockfile").c_str()), 0);
  const CommandResult saved = as_user(dir, kOwner, {"import", "a.csv"});
  EXPECT_EQ(saved.out, "Imported 1 address as entry 2.\n") << saved.err;
  EXPECT_EQ(dir.read("add.dta"), records_of({"OWNER'S", "FROM A"}));
}

}  // namespace
