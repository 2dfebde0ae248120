// tagsmt32 keeps what another program saved meanwhile even when its folder
// has no name getcwd() can give: renamed while it runs, or deeper than
// PATH_MAX. The next save merges as in any other folder.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/book_labels.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::at_menu;
using testing_support::escaped;
using testing_support::kBookAddDta;
using testing_support::kBookHeaderDta;
using testing_support::Lines;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::type_lines;

const Lines kClerk = {"MARY JONES", "9 ELM ST", "LAKEVIEW", "", "USA"};
// The header row names five columns, and the record's three trailing commas make its last three
// fields empty, so it becomes a five-line address like the clerk's.
const std::string kImport = "line1,line2,line3,line4,line5\r\nIMPORTED ONE,1 CSV ST,,,\r\n";

// The folder must already exist. A failed open also leaves the stream in a failed state, so the
// one check after writing covers it too.
void write_at(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, so the comparison with the expected bytes
// fails instead of this throwing.
std::string read_at(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fill_folder(const std::string& folder) {
  write_at(folder + "/tagsmt.cfg", "C\n");
  write_at(folder + "/header.dta", kBookHeaderDta);
  write_at(folder + "/add.dta", kBookAddDta);
  write_at(folder + "/in.csv", kImport);
}

// tagsmith import in `folder` while tagsmt32 waits at its menu there, then
// one label added in tagsmt32: the imported address stays, ours after it.
void import_then_add(PtySession& s, const std::string& folder) {
  // run_command returns the exit status, so the import has finished before any key is typed. A
  // failed ASSERT here leaves only this helper; the test body still goes on to compare add.dta.
  testing_support::Command import;
  import.program = TAGSMITH_PATH;
  import.args = {"import", "in.csv"};
  import.cwd = folder;
  const testing_support::CommandResult run = testing_support::run_command(import);
  ASSERT_TRUE(run.status.exited && run.status.code == 0) << run.err;

  s.type("3");
  // The entry screen starts from the file: the imported address counts.
  ASSERT_TRUE(s.wait_text(10, 23, "Number of Labels in File 4"));
  ASSERT_TRUE(type_lines(s, kClerk, 24, "  "));
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(quits_cleanly(s));
}

using testing_support::on_disk;

// The order matters: imported address first, clerk's last. kClerk has to stay defined above, since
// constants of one file are initialized from top to bottom.
const std::string kExpected =
    kBookAddDta + on_disk({"IMPORTED ONE", "1 CSV ST", "", "", ""}) + on_disk(kClerk);

TEST(MovedFolderE2E, RenamedWhileRunningLosesNoImportedAddress) {
  const TempDir top;
  const std::string before = top.file("before");
  const std::string after = top.file("after");
  ASSERT_EQ(::mkdir(before.c_str(), 0700), 0);
  fill_folder(before);
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = before;
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  // The running program's working directory follows the folder itself, but the path it was started
  // with no longer exists. Waiting for the menu first ensures it was already running there.
  ASSERT_EQ(std::rename(before.c_str(), after.c_str()), 0);

  import_then_add(s, after);
  EXPECT_EQ(escaped(read_at(after + "/add.dta")), escaped(kExpected));
}

// A chain of folders whose whole path is longer than PATH_MAX, reached
// through two symbolic links of ordinary length; removed from the bottom
// up through descriptors, as no path names its deepest folders.
class DeepFolder {
 public:
  // Each folder is made and opened relative to its parent's descriptor, so no call needs the whole
  // path.
  explicit DeepFolder(const std::string& top) {
    const std::string name(200, 'd');
    constexpr int kLevels = 24;  // 24 x 201 characters, beyond PATH_MAX
    static_assert(kLevels * 201 > PATH_MAX);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + top);
    fds_.push_back(fd);
    std::string first_half;
    std::string second_half;
    for (int level = 0; level < kLevels; ++level) {
      if (::mkdirat(fd, name.c_str(), 0700) != 0) throw std::runtime_error("mkdirat");
      fd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("openat");
      fds_.push_back(fd);
      // Levels 0 to 11 go to the first half and 12 to 23 to the second. Each half is 12 x 200 + 11
      // = 2411 characters, short enough for a link target.
      std::string& half = level < kLevels / 2 ? first_half : second_half;
      half += (half.empty() ? "" : "/") + name;
    }
    if (::mkdirat(fd, "book", 0700) != 0) throw std::runtime_error("mkdirat book");
    // Relative link targets resolve from the folder holding the link: hop1 leads from the top to
    // level 12, and hop2, placed there, leads on to book.
    if (::symlinkat(first_half.c_str(), fds_.front(), "hop1") != 0 ||
        ::symlinkat((second_half + "/book").c_str(), fds_[kLevels / 2], "hop2") != 0) {
      throw std::runtime_error("symlinkat");
    }
    path_ = top + "/hop1/hop2";
  }
  ~DeepFolder() {
    const std::string name(200, 'd');
    const int book = ::openat(fds_.back(), "book", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* files = book >= 0 ? ::fdopendir(book) : nullptr) {
      // Names are collected first because removing entries during readdir may change what it
      // returns.
      std::vector<std::string> names;
      while (const dirent* entry = ::readdir(files)) {
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") {
          names.emplace_back(entry->d_name);
        }
      }
      for (const std::string& file : names) ::unlinkat(::dirfd(files), file.c_str(), 0);
      ::closedir(files);
    }
    ::unlinkat(fds_.back(), "book", AT_REMOVEDIR);
    ::unlinkat(fds_[fds_.size() / 2], "hop2", 0);
    ::unlinkat(fds_.front(), "hop1", 0);
    // A folder must be empty to be removed, so this runs from index 24 down to 1, deleting each
    // through its parent's descriptor. The top folder is only closed.
    for (std::size_t level = fds_.size() - 1; level > 0; --level) {
      ::close(fds_[level]);
      ::unlinkat(fds_[level - 1], name.c_str(), AT_REMOVEDIR);
    }
    ::close(fds_.front());
  }
  // A copy would close the same descriptors and remove the folders a second time.
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  // Index 0 is the top folder and index n the folder n levels down, 25 in all, so size() / 2 gives
  // 12, where hop2 lies.
  std::vector<int> fds_;
  std::string path_;
};

TEST(MovedFolderE2E, FolderDeeperThanPathMaxLosesNoImportedAddress) {
  const TempDir top;
  // Declared after top and before the session, so destruction runs session, chain, top.
  const DeepFolder deep(top.path());
  fill_folder(deep.path());
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = deep.path();
  PtySession s(options);
  ASSERT_TRUE(at_menu(s));

  import_then_add(s, deep.path());
  EXPECT_EQ(escaped(read_at(deep.path() + "/add.dta")), escaped(kExpected));
}

}  // namespace
