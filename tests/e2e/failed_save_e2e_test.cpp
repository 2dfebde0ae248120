// Saves that really fail, through the real program: a file size limit (the
// write fails and SIGXFSZ is raised) and a full filesystem. The program lives
// on, tells the user, keeps the old files whole and the new records in memory.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::at_menu;
using testing_support::Lines;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::type_lines;

const std::string kOldAddresses = "OLD NAME\r\nOLD STREET\r\n\r\n\r\n\r\n";
const std::string kOldHeader = "OLD\nHEADER\n\n\n\n";
const Lines kRecord = {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "OH 45001", ""};
const Lines kHeader = {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "OH", "USA"};

// Names in a folder, but for the lock files, which stay once a save made
// them (removing one would race with a program waiting for it).
using testing_support::names_in;

// The failed-save screen for `file`, with `reason` on its first reason row.
::testing::AssertionResult told_not_saved(PtySession& s, const std::string& file,
                                          const std::string& reason) {
  auto what =
      s.wait_text(10, 10, file + " was not saved; what you entered is kept until you quit.");
  if (!what) return what;
  if (s.row_text(12) != std::string(9, ' ') + reason) {
    return ::testing::AssertionFailure()
           << "reason row is \"" << s.row_text(12) << "\", expected \"" << reason << "\"\n"
           << s.dump();
  }
  return s.wait_screen(10, 16, "Press any key to continue.", 36, 16);
}

// Adds one record and changes the header; both saves fail with `reason`.
// Afterwards the old files are whole, nothing else was left in the
// directory, the record is still listed and the program quits normally.
void both_saves_fail(const TempDir& dir, const SessionOptions& options, const std::string& reason) {
  const auto names_before = names_in(dir.path());
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));

  // The record is saved, and the failure told, as soon as it is complete.
  s.type("3");
  ASSERT_TRUE(type_lines(s, kRecord, 24, "  "));
  ASSERT_TRUE(told_not_saved(s, "add.dta", reason));
  s.type(" ");
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));

  s.type("1");
  ASSERT_TRUE(type_lines(s, kHeader, 25, "   "));
  ASSERT_TRUE(told_not_saved(s, "header.dta", reason));
  s.type(" ");
  ASSERT_TRUE(at_menu(s));

  // What was entered is still there: the list shows the new record second.
  s.type("2");
  ASSERT_TRUE(s.wait_text(17, 2, "2        JOHN SMITH"));
  s.type("q");
  s.enter();
  ASSERT_TRUE(at_menu(s));

  // Quit: once the terminal is given back, a line for each file that was
  // not saved, and status 3.
  s.type("5");
  ASSERT_TRUE(testing_support::at_quit_question(s));
  s.type("y");
  ASSERT_TRUE(s.exits_with(3));
  ASSERT_TRUE(testing_support::terminal_given_back(s));
  const std::string& out = s.transcript();
  const auto restored = out.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos) << testing_support::escaped(out);
  const std::string after = out.substr(restored);
  EXPECT_NE(after.find("tagsmt32: add.dta was not saved (" + reason + "): 1 completed record lost"),
            std::string::npos)
      << testing_support::escaped(after);
  EXPECT_NE(
      after.find("tagsmt32: header.dta was not saved (" + reason + "): the new header is lost"),
      std::string::npos)
      << testing_support::escaped(after);

  EXPECT_EQ(testing_support::escaped(dir.read("add.dta")), testing_support::escaped(kOldAddresses));
  EXPECT_EQ(testing_support::escaped(dir.read("header.dta")), testing_support::escaped(kOldHeader));
  EXPECT_EQ(names_in(dir.path()), names_before) << "a temporary file was left behind";
}

void write_old_files(const TempDir& dir) {
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", kOldAddresses);
  dir.write("header.dta", kOldHeader);
}

TEST(FailedSaveE2E, FileSizeLimitRaisesSigxfszAndTheProgramLivesOn) {
  TempDir dir;
  write_old_files(dir);
  SessionOptions options = testing_support::in_folder(dir);
  // Room for the old files but not for anything longer.
  options.file_size_limit = kOldAddresses.size();
  both_saves_fail(dir, options, "write: File too large");
}

// A small tmpfs of our own, mounted in a private mount namespace of this
// test process (a user namespace too when we are not root), so no other
// process sees it and nothing needs cleaning up should the test die.
class SmallFilesystem {
 public:
  explicit SmallFilesystem(const std::string& at) : at_(at) { mounted_ = mount_private(); }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  ::testing::AssertionResult mounted() const {
    if (mounted_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no small filesystem: " << error_;
  }

 private:
  static bool write_proc(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return static_cast<bool>(out);
  }
  bool fail(const char* step) {
    error_ = std::string(step) + ": " + std::strerror(errno);
    return false;
  }
  bool mount_private() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return fail("unshare(user, mount)");
      if (!write_proc("/proc/self/setgroups", "deny") ||
          !write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return fail("user namespace maps");
      }
    } else if (::unshare(CLONE_NEWNS) != 0) {
      return fail("unshare(mount)");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("private /");
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64,mode=0755") != 0) {
      return fail("mount tmpfs");
    }
    return true;
  }

  std::string at_;
  bool mounted_ = false;
  std::string error_;
};

TEST(FailedSaveE2E, FullFilesystem) {
  TempDir dir;
  SmallFilesystem small(dir.path());
  // Some sandboxes give no mount namespace at all; that is no fault here.
  if (!small.mounted()) GTEST_SKIP() << small.mounted().message();
  write_old_files(dir);
  // Fill what is left to the last block.
  {
    std::ofstream filler(dir.file("filler"), std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }
  {
    std::ofstream probe(dir.file("filler"), std::ios::binary | std::ios::app);
    probe.put('x');
    probe.flush();
    ASSERT_FALSE(probe) << "the filesystem did not fill up";
  }
  both_saves_fail(dir, testing_support::in_folder(dir), "write: No space left on device");
}

}  // namespace
