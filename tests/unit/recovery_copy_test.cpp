// The copy a rewrite in place keeps: applied only when it is the
// interrupted save of this file in its present state, by a user who may
// write the file; anything else is left alone, never applied, and told.

#include "store/recovery_copy.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/datafiles.hpp"
#include "store/write_permission.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;

// A relative name, like add.dta itself, so the cases work in whatever folder is current when they
// run.
constexpr const char* kCopy = ".add.dta.tagsmith-copy";
// One record is five lines, so kOld is 11 bytes: "A" with its line end (3) and four empty lines
// (8). kNew is the same 11 bytes followed by a second record. kLater is as long as kOld but
// differs in its first byte, so a comparison of sizes cannot tell the two apart.
const std::string kOld = "A\r\n\r\n\r\n\r\n\r\n";
const std::string kNew = "A\r\n\r\n\r\n\r\n\r\nB\r\n\r\n\r\n\r\n\r\n";
const std::string kLater = "C\r\n\r\n\r\n\r\n\r\n";
const std::string kTold =
    "a file that is not a save of add.dta was left beside it: " + std::string(kCopy);

// The stat is taken from add.dta as it is at the moment of the call. A case must therefore write
// add.dta first, build the copy next and change the file last. The name is passed separately, so a
// case can put another file's name into the copy.
std::string copy_for(const std::string& name, const std::string& from, const std::string& to) {
  struct stat st {};
  EXPECT_EQ(::stat("add.dta", &st), 0);
  return tagsmith::recovery_copy_bytes(name, st, from, to);
}

struct CopyCase {
  const char* name;
  // Makes add.dta and the copy beside it.
  std::function<void()> make;
  std::string after;  // add.dta after a load
  // Whether the name is still in the folder after the load, be it a file, a link or a directory.
  bool copy_left;
  // True when the load must give kTold as its one note; false when it must give no note.
  bool told;
};

std::vector<CopyCase> copy_cases() {
  return {
      {"CutShortIsCompleted",
       [] {
         write_file("add.dta", kOld);
         write_file(kCopy, copy_for("add.dta", kOld, kNew));
         // The first 12 bytes of kNew are the whole old record and the "B" of the next, as if the
         // rewrite had stopped there.
         write_file("add.dta", kNew.substr(0, 12));
       },
       kNew, false, false},
      {"EmptiedIsCompleted",
       [] {
         write_file("add.dta", kOld);
         write_file(kCopy, copy_for("add.dta", kOld, kNew));
         write_file("add.dta", "");
       },
       kNew, false, false},
      {"NotYetBegunIsCompleted",
       [] {
         // The file still holds exactly the bytes the save started from, so the whole of kNew has
         // yet to be written.
         write_file("add.dta", kLater);
         write_file(kCopy, copy_for("add.dta", kLater, kNew));
       },
       kNew, false, false},
      {"AlreadyAppliedIsNotAppliedAgain",
       [] {
         // The file already equals the save's result, so the copy is simply removed, without a
         // note.
         write_file("add.dta", kNew);
         write_file(kCopy, copy_for("add.dta", kOld, kNew));
       },
       kNew, false, false},
      {"ALaterSaveIsNotUndone",
       [] {
         write_file("add.dta", kOld);
         write_file(kCopy, copy_for("add.dta", kOld, kNew));
         // These bytes are neither the old contents nor a beginning of the new ones, so a
         // completed save came after the copy. The copy is out of date: it is removed and the file
         // keeps its contents.
         write_file("add.dta", kLater);
       },
       kLater, false, false},
      {"AFileReplacedSinceIsNotTouched",
       [] {
         write_file("add.dta", kOld);
         write_file(kCopy, copy_for("add.dta", kOld, kNew));
         // The rename moves the original file away, so add.dta becomes a different file holding
         // the same 12 bytes as in CutShortIsCompleted. Only the identity of the file separates
         // the two cases, and here the bytes must stay cut short.
         std::filesystem::rename("add.dta", "add.dta.old");
         write_file("add.dta", kNew.substr(0, 12));
       },
       kNew.substr(0, 12), false, false},
      {"PlainTextIsNotASave",
       [] {
         write_file("add.dta", kOld);
         write_file(kCopy, kLater);
       },
       kOld, true, true},
      {"ACopyOfAnotherFile",
       [] {
         write_file("add.dta", kOld);
         // The stat and the contents fit add.dta; the name inside the copy is the one thing that
         // does not.
         write_file(kCopy, copy_for("header.dta", kOld, kNew));
       },
       kOld, true, true},
      {"ACopyWithoutItsEnd",
       [] {
         write_file("add.dta", kOld);
         std::string bytes = copy_for("add.dta", kOld, kNew);
         // Three bytes are missing at the end, as when writing the copy was itself interrupted.
         write_file(kCopy, bytes.substr(0, bytes.size() - 3));
       },
       kOld, true, true},
      {"ACopyWhoseBytesWereChanged",
       [] {
         write_file("add.dta", kOld);
         std::string bytes = copy_for("add.dta", kOld, kNew);
         // One byte is exchanged and the length stays the same, so the change shows only in the
         // contents.
         bytes[bytes.find("B\r\n")] = 'X';
         write_file(kCopy, bytes);
       },
       kOld, true, true},
      {"ALinkIsNotACopy",
       [] {
         write_file("add.dta", kOld);
         write_file("elsewhere", copy_for("add.dta", kOld, kNew));
         // The link leads to bytes that would be a good copy, so it is refused for being a link
         // and not for what it holds.
         std::filesystem::create_symlink("elsewhere", kCopy);
       },
       kOld, true, true},
      {"ASecondNameOfAnotherFile",
       [] {
         write_file("add.dta", kOld);
         write_file("elsewhere", copy_for("add.dta", kOld, kNew));
         // A hard link is a regular file with good contents; what sets it apart is that the file
         // has a second name.
         std::filesystem::create_hard_link("elsewhere", kCopy);
       },
       kOld, true, true},
      {"ADirectory",
       [] {
         write_file("add.dta", kOld);
         std::filesystem::create_directory(kCopy);
       },
       kOld, true, true},
  };
}

class RecoveryCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(RecoveryCopy, AppliedOnlyWhenItCompletesThisFile) {
  ScopedTempDir dir;
  GetParam().make();
  // Written after make(), so the cases themselves deal with just the data file and the copy.
  write_file(".add.dta.lock", "");
  tagsmith::AddressBook book;
  tagsmith::AddressRecord* addresses = book.records();
  const tagsmith::AddressLoad load = book.load();
  EXPECT_EQ(read_file("add.dta"), GetParam().after);
  // symlink_status looks at the name itself; a plain exists() would follow a link and answer for
  // its target.
  EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(kCopy)), GetParam().copy_left);
  // The whole list is compared, so an additional note fails the case as much as a missing one.
  EXPECT_EQ(load.notes,
            GetParam().told ? std::vector<std::string>{kTold} : std::vector<std::string>{});
  // Told, never applied, and a save goes on beside it.
  addresses[load.last_index + 1] = addresses[0];
  EXPECT_TRUE(book.save(load.last_index + 1).saved);
  // Loading again from disk shows that the added record was stored and that a copy still lying
  // there did not undo the save. One record at index 0 becomes a last index of 1.
  EXPECT_EQ(tagsmith::load_addresses(addresses).last_index, load.last_index + 1);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Copies, RecoveryCopy, ::testing::ValuesIn(copy_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Of another user who may not write add.dta: told, never applied.
TEST(RecoveryCopyOwner, OfAUserWhoMayNotWriteTheFileIsNotApplied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the copy another owner";
  ScopedTempDir dir;
  write_file("add.dta", kOld);
  ASSERT_EQ(::chmod("add.dta", 0644), 0);
  write_file(kCopy, copy_for("add.dta", kOld, kNew));
  write_file("add.dta", "");
  // Apart from this owner the state is that of EmptiedIsCompleted, where the copy is applied. With
  // mode 0644 user 1502 has no write permission on add.dta.
  ASSERT_EQ(::chown(kCopy, 1502, 1502), 0);
  write_file(".add.dta.lock", "");
  tagsmith::AddressRecord addresses[tagsmith::kTableSlots];
  const tagsmith::AddressLoad load = tagsmith::load_addresses(addresses);
  EXPECT_EQ(read_file("add.dta"), "");
  EXPECT_EQ(load.notes, std::vector<std::string>{kTold});
  // The same user, given the file by its group, may.
  ASSERT_EQ(::chown("add.dta", 0, 1502), 0);
  // The copy is still there from the first load. Group 1502 may now write the file, so the second
  // load applies the same copy and has nothing to tell.
  ASSERT_EQ(::chmod("add.dta", 0664), 0);
  EXPECT_TRUE(tagsmith::load_addresses(addresses).notes.empty());
  EXPECT_EQ(read_file("add.dta"), kNew);
}

// --- Who may write a file ------------------------------------------------

struct RightCase {
  const char* name;
  uid_t uid;
  std::vector<gid_t> groups;
  mode_t mode;
  // Tags as Linux numbers them: 1 owner, 2 named user, 4 owning group, 8 named group, 0x10 mask,
  // 0x20 others. In perm, 4 is read and 2 is write, so 6 is both.
  std::vector<std::array<std::uint32_t, 3>> acl;  // tag, perm, id
  bool may;
};

// The id in entries that name no particular user or group.
constexpr std::uint32_t kAny = 0xFFFFFFFF;

// Builds the bytes in the layout of the Linux ACL attribute: a 4-byte version, then 8 bytes an
// entry. The entry {2, 6, 1502} becomes 02 00 06 00 DE 05 00 00. An empty list gives no bytes,
// which stands for a file without an ACL, so the mode bits decide alone.
std::string acl_bytes(const std::vector<std::array<std::uint32_t, 3>>& entries) {
  if (entries.empty()) return std::string();
  std::string bytes;
  auto put = [&](std::uint32_t value, int size) {
    // Lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const auto& [tag, perm, id] : entries) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return bytes;
}

class WriteRight : public ::testing::TestWithParam<RightCase> {};

TEST_P(WriteRight, AsTheKernelDecides) {
  const RightCase& c = GetParam();
  // A stat filled in by hand, so the rule is tested without real files, users or root. The cases
  // are read against owner 1501 and group 1500.
  struct stat st {};
  st.st_uid = 1501;
  st.st_gid = 1500;
  st.st_mode = S_IFREG | c.mode;
  EXPECT_EQ(tagsmith::may_write(c.uid, c.groups, st, acl_bytes(c.acl)), c.may);
}

// The first class that fits decides, even when a later one would allow more. OwnerReadOnly is
// refused although its group may write, and GroupNotWritable although others may. The mask limits
// named users and groups: in AclUserMasked 6 & 4 leaves 4, no write. It does not limit others, so
// AclOther may write under a mask of 4.
INSTANTIATE_TEST_SUITE_P(
    Rights, WriteRight,
    ::testing::Values(
        RightCase{"Root", 0, {}, 0444, {}, true}, RightCase{"Owner", 1501, {}, 0644, {}, true},
        RightCase{"OwnerReadOnly", 1501, {1500}, 0464, {}, false},
        RightCase{"Group", 1502, {1500}, 0664, {}, true},
        RightCase{"GroupNotWritable", 1502, {1500}, 0646, {}, false},
        RightCase{"Other", 1502, {7}, 0646, {}, true},
        RightCase{"OtherNotWritable", 1502, {7}, 0664, {}, false},
        RightCase{"AclUser",
                  1502,
                  {7},
                  0660,
                  {{1, 6, kAny}, {2, 6, 1502}, {4, 4, kAny}, {0x10, 6, kAny}, {0x20, 0, kAny}},
                  true},
        RightCase{"AclUserMasked",
                  1502,
                  {7},
                  0640,
                  {{1, 6, kAny}, {2, 6, 1502}, {4, 4, kAny}, {0x10, 4, kAny}, {0x20, 0, kAny}},
                  false},
        RightCase{"AclNamedGroup",
                  1503,
                  {1600},
                  0660,
                  {{1, 6, kAny}, {4, 4, kAny}, {8, 6, 1600}, {0x10, 6, kAny}, {0x20, 0, kAny}},
                  true},
        RightCase{"AclOther",
                  1503,
                  {7},
                  0666,
                  {{1, 6, kAny}, {4, 4, kAny}, {0x10, 4, kAny}, {0x20, 6, kAny}},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
