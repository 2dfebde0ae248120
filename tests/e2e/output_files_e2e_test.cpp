// What tagsmith writes with -o: replaced whole or not at all (a full disk
// leaves the old file as it was), never through another user's symbolic
// link, never over add.dta or header.dta; "-o -" is standard output.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::TempDir;

// Two made-up users for the symbolic link test, which runs only as root because giving files away
// needs it. The refusal expected there spells out uid 1502, so a new value for kOther must be put
// into that text as well.
constexpr uid_t kOwner = 1501;
constexpr uid_t kOther = 1502;

// Starts with none of the openings in kWriters, so a file that was replaced can't be mistaken for
// one that was left alone.
const std::string kOld = "THE PICTURE THAT WAS HERE BEFORE\n";

// The folder every command here can work from: a header of five lines, a book with one entry for
// preview to draw, and the label.prn that the render commands read.
void write_files(const TempDir& dir) {
  testing_support::write_files(
      dir, "ACME\n\n\n\n\n",
      testing_support::record_bytes(testing_support::named_record("JOHN SMITH")));
  dir.write("label.prn", "HELLO\r\n");
}

// "through" holds the words of a command that is to run tagsmith, as setpriv does below to change
// the user; left empty, tagsmith runs directly. "env" takes whole NAME=value strings.
CommandResult run_tagsmith(const TempDir& dir, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {},
                           const std::vector<std::string>& through = {}) {
  return testing_support::tagsmith(dir, args, {.env = env, .through = through});
}

// Each command that writes a file, with "@" where the file's name goes.
struct Writer {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits only.
  const char* name;
  std::vector<std::string> args;
  // Compared with the first bytes of the output only. In "\x89PNG" the hex escape ends by itself,
  // as P is no hex digit.
  const char* starts;  // what its output starts with
};

// GoogleTest finds this by the argument's type and prints the name; otherwise a failure would show
// the struct as raw bytes.
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

// Replaces only an argument that is exactly "@". For RenderPdf and "out" the result is: render
// label.prn -f pdf -o out.
std::vector<std::string> writing_to(const Writer& w, const std::string& file) {
  std::vector<std::string> args;
  for (const std::string& a : w.args) args.push_back(a == "@" ? file : a);
  return args;
}

// Each row runs through every Writers test, so a new command that writes a file gets all the
// checks by one more row here. The commands name label.prn, entry 1 and the stock letter-2x5, so
// the folder they run in must offer the first two.
const Writer kWriters[] = {
    {"RenderPdf", {"render", "label.prn", "-f", "pdf", "-o", "@"}, "%PDF-"},
    {"RenderText", {"render", "label.prn", "-f", "text", "-o", "@"}, "HELLO"},
    {"PreviewPng", {"preview", "1", "-f", "png", "-o", "@"}, "\x89PNG"},
    {"PreviewSheetSvg", {"preview", "--stock", "letter-2x5", "1", "-f", "svg", "-o", "@"}, "<?xml"},
    {"StockTestPdf", {"stock", "--test", "letter-2x5", "-f", "pdf", "-o", "@"}, "%PDF-"},
    {"Export", {"export", "-o", "@"}, "line1,line2,line3,line4,line5\r\n"},
};

// A folder whose file system is full but for the old picture in it: a
// small tmpfs as root, otherwise writes made to fail there as on one.
class FullFolder {
 public:
  FullFolder() {
    // Only root may mount, so the same shortage is made in two ways. The tmpfs is laid over the
    // temporary folder itself, which keeps dir_.file() and dir_.read() working unchanged.
    if (::geteuid() == 0) {
      // Remembered so that the destructor unmounts only what was really mounted.
      mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
      EXPECT_TRUE(mounted_) << std::strerror(errno);
      // Written after the mount, or it would lie hidden beneath the tmpfs, and before the filler,
      // or there would be no room left for it.
      dir_.write("out", kOld);
      // Fill it: the last write that fits leaves no block free.
      std::FILE* filler = std::fopen(dir_.file("filler").c_str(), "wb");
      EXPECT_NE(filler, nullptr);
      const std::string block(512, 'x');
      // The flush after each block of 512 bytes sends it to the file system at once, so the loop
      // sees the failure at the block that no longer fits and not later, when the buffer empties.
      while (filler != nullptr &&
             std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
             std::fflush(filler) == 0) {
      }
      if (filler != nullptr) std::fclose(filler);
    } else {
      dir_.write("out", kOld);
      // AddressSanitizer refuses to start when a preloaded library comes before its runtime, so
      // that check is switched off. Options already set are kept in front; with none set the value
      // is just ":verify_asan_link_order=0".
      const char* asan = std::getenv("ASAN_OPTIONS");
      env_ = {
          "LD_PRELOAD=" + std::string(FULL_DISK_SHIM), "TAGSMITH_FULL_DISK_DIR=" + dir_.path(),
          "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
    }
  }
  ~FullFolder() {
    // The destructor's body runs before dir_ is destroyed, so the folder is uncovered by the time
    // TempDir cleans up. MNT_DETACH takes the mount away even if something still has it open.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  // A copy would unmount the same folder a second time.
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  const TempDir& dir() const { return dir_; }
  const std::vector<std::string>& env() const { return env_; }

 private:
  TempDir dir_;
  bool mounted_ = false;
  // Stays empty as root, where the mounted file system does the work and tagsmith needs no special
  // environment.
  std::vector<std::string> env_;
};

class Writers : public ::testing::TestWithParam<Writer> {};

TEST_P(Writers, AFullDiskLeavesTheOldFileWhole) {
  // The inputs live in a folder of their own, so that the full disk touches nothing but the
  // output.
  TempDir data;
  write_files(data);
  const FullFolder full;
  const std::string out = full.dir().file("out");
  const CommandResult r = run_tagsmith(data, writing_to(GetParam(), out), full.env());
  EXPECT_EQ(r.status.code, 1) << r.err;
  EXPECT_NE(r.err.find(out + " was not written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(full.dir().read("out"), kOld);
  // The attempt must clean up after itself too: a half-written helper file left beside "out" fails
  // the test.
  EXPECT_TRUE(testing_support::save_leftovers(full.dir().path()).empty());
}

TEST_P(Writers, ReplacesTheFileAsTheSavesDo) {
  TempDir dir;
  write_files(dir);
  dir.write("out", kOld);
  // The inode number is taken before and after. A new file renamed over the old one exists beside
  // it for a moment, so the two numbers must differ, while writing in place would keep the number.
  struct stat before {};
  ASSERT_EQ(::stat(dir.file("out").c_str(), &before), 0);
  const CommandResult r = run_tagsmith(dir, writing_to(GetParam(), "out"));
  ASSERT_EQ(r.status.code, 0) << r.err;
  // rfind with position 0 looks at the start alone, so 0 means "begins with" and no later match
  // can count.
  EXPECT_EQ(dir.read("out").rfind(GetParam().starts, 0), 0u);
  struct stat after {};
  ASSERT_EQ(::stat(dir.file("out").c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed over";
  EXPECT_TRUE(testing_support::save_leftovers(dir.path()).empty());
}

TEST_P(Writers, DashIsStandardOutput) {
  TempDir dir;
  write_files(dir);
  const CommandResult r = run_tagsmith(dir, writing_to(GetParam(), "-"));
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind(GetParam().starts, 0), 0u) << r.out.substr(0, 40);
  EXPECT_NE(::access(dir.file("-").c_str(), F_OK), 0) << "a file named - was made";
}

TEST_P(Writers, NeverOverTheAddressBookOrTheHeader) {
  TempDir dir;
  write_files(dir);
  const std::string add = dir.read("add.dta");
  const std::string header = dir.read("header.dta");
  ASSERT_EQ(::symlink("add.dta", dir.file("book").c_str()), 0);
  // One file under several spellings: plain, with "./", by full path and through the link "book".
  // Comparing the argument with the text "add.dta" would miss the last three.
  const std::vector<std::string> names = {"add.dta", "header.dta", "./add.dta",
                                          dir.file("header.dta"), "book"};
  for (const std::string& name : names) {
    const CommandResult r = run_tagsmith(dir, writing_to(GetParam(), name));
    EXPECT_EQ(r.status.code, 1) << name << ": " << r.err;
    // Only the two ends of the sentence are checked, which lets one check serve the address book
    // and the header alike.
    EXPECT_NE(r.err.find("refused: " + name + " is "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" itself; nothing was "), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir.read("add.dta"), add);
  EXPECT_EQ(dir.read("header.dta"), header);
}

// Another folder's book is as much a book as this one's: by its name, through
// a link or a linked folder, by a second (hard) name, or not there yet.
TEST_P(Writers, NeverOverAnotherFoldersAddressBook) {
  TempDir root;
  // mkdir makes one level at a time, so shopB has to come before shopB/sub.
  for (const char* folder : {"shopA", "shopB", "shopB/sub", "shopC", "new"}) {
    ASSERT_EQ(::mkdir(root.file(folder).c_str(), 0755), 0);
  }
  // shopA is where the commands run and shopB is the folder they must not harm. Each has its own
  // contents.
  for (const char* folder : {"shopA/", "shopB/"}) {
    root.write(std::string(folder) + "tagsmt.cfg", "C\n");
    root.write(std::string(folder) + "header.dta", std::string(folder) + "\n\n\n\n\n");
    root.write(std::string(folder) + "add.dta",
               testing_support::record_bytes(testing_support::named_record(folder)));
  }
  root.write("shopA/label.prn", "HELLO\r\n");
  root.write("shopC/real.txt", kOld);
  ASSERT_EQ(::symlink("../shopB/add.dta", root.file("shopA/link").c_str()), 0);
  ASSERT_EQ(::symlink("../shopB", root.file("shopA/via").c_str()), 0);
  // A hard link is no link that can be read: "second" and add.dta are equal names of one file, and
  // only the file's identity gives it away.
  ASSERT_EQ(::link(root.file("shopB/add.dta").c_str(), root.file("shopB/second").c_str()), 0);
  // Here the book is itself a link. "chain" leads to shopC/add.dta and from there to real.txt, and
  // the refusal must name the book on the way, not the plain file at the end.
  ASSERT_EQ(::symlink("real.txt", root.file("shopC/add.dta").c_str()), 0);
  ASSERT_EQ(::symlink("../shopC/add.dta", root.file("shopA/chain").c_str()), 0);
  const std::string add = root.read("shopB/add.dta");
  const std::string header = root.read("shopB/header.dta");
  struct Case {
    std::string name;
    std::string told;
  };
  // The wording follows the way the book was reached: "is the" when the name itself is the book's,
  // "is X, the" when it leads there by a link or second name, "would be the" when no such file
  // exists yet. The folder is told as typed, so "../shopB/sub/.." is not shortened.
  const std::vector<Case> cases = {
      {"../shopB/add.dta", "../shopB/add.dta is the address book of the folder ../shopB"},
      {"../shopB/header.dta", "../shopB/header.dta is the FROM header of the folder ../shopB"},
      {"../shopB/sub/../add.dta",
       "../shopB/sub/../add.dta is the address book of the folder ../shopB/sub/.."},
      {"link", "link is ../shopB/add.dta, the address book of the folder ../shopB"},
      {"via/add.dta", "via/add.dta is the address book of the folder via"},
      {"../shopB/second",
       "../shopB/second is ../shopB/add.dta, the address book of the folder ../shopB"},
      {"chain", "chain is ../shopC/add.dta, the address book of the folder ../shopC"},
      {"../new/add.dta", "../new/add.dta would be the address book of the folder ../new"},
      {"../new/header.dta", "../new/header.dta would be the FROM header of the folder ../new"},
  };
  for (const Case& c : cases) {
    // Built by hand because the working folder is shopA, a folder inside the TempDir, while
    // run_tagsmith takes the TempDir itself.
    Command command;
    command.program = TAGSMITH_PATH;
    command.args = writing_to(GetParam(), c.name);
    command.cwd = root.file("shopA");
    const CommandResult r = run_command(command);
    EXPECT_EQ(r.status.code, 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("refused: " + c.told + "; nothing was "), std::string::npos)
        << c.name << ": " << r.err;
  }
  EXPECT_EQ(root.read("shopB/add.dta"), add);
  EXPECT_EQ(root.read("shopB/header.dta"), header);
  // This is what a write through "chain" would have hit.
  EXPECT_EQ(root.read("shopC/real.txt"), kOld);
  EXPECT_FALSE(root.exists("new/add.dta"));
  EXPECT_FALSE(root.exists("new/header.dta"));
}

// A link in a folder all may write to (/tmp, say), made by another user,
// pointing at a file of ours: writing "through" it is refused.
TEST_P(Writers, NotThroughTheSymbolicLinkOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of two other users";
  TempDir data;
  write_files(data);
  // User 1501 must be able to enter this folder and read its files when tagsmith runs under that
  // id.
  ASSERT_EQ(::chmod(data.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(data.file("add.dta").c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(::chown(data.file("header.dta").c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(::chmod(data.file("label.prn").c_str(), 0644), 0);
  TempDir shared;
  // The mode of /tmp: all may create names, and the sticky bit keeps users from removing or
  // renaming each other's.
  ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
  shared.write("victim", kOld);
  ASSERT_EQ(::chown(shared.file("victim").c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(::symlink(shared.file("victim").c_str(), shared.file("out").c_str()), 0);
  // lchown changes the link itself; chown would follow it and give the victim away instead.
  ASSERT_EQ(::lchown(shared.file("out").c_str(), kOther, kOther), 0);
  const std::vector<std::string> as_owner = {"/usr/bin/setpriv",
                                             "--reuid=" + std::to_string(kOwner),
                                             "--regid=" + std::to_string(kOwner), "--clear-groups"};
  const std::string out = shared.file("out");
  // Root is refused as well, although file permissions would not stop it.
  for (const bool root : {false, true}) {
    const CommandResult r = root ? run_tagsmith(data, writing_to(GetParam(), out))
                                 : run_tagsmith(data, writing_to(GetParam(), out), {}, as_owner);
    EXPECT_EQ(r.status.code, 1) << r.err;
    std::string told = out;
    told += " was not written: refused: ";
    told += out;
    told += " is a symbolic link of another user (uid 1502)";
    EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
    EXPECT_EQ(shared.read("victim"), kOld);
  }
  // The user's own link is followed, and stays a link.
  ASSERT_EQ(::lchown(out.c_str(), kOwner, kOwner), 0);
  // Link and target now both belong to the user who runs the command, so the same command line
  // succeeds.
  const CommandResult r = run_tagsmith(data, writing_to(GetParam(), out), {}, as_owner);
  EXPECT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(shared.read("victim").rfind(GetParam().starts, 0), 0u);
  struct stat st {};
  // lstat looks at the name itself. stat would follow the link and report the file behind it.
  ASSERT_EQ(::lstat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Commands, Writers, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFiles, APipeIsWrittenStraight) {
  TempDir dir;
  write_files(dir);
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  Command reader;
  // Opening a FIFO to read waits for a writer, so the shell has to run beside tagsmith and not
  // before it.
  reader.program = "/bin/sh";
  reader.args = {"-c", "cat pipe > got"};
  reader.cwd = dir.path();
  // The reader opens the FIFO first in the background; the writer follows.
  testing_support::RunningCommand reading(reader, dir.file("reader.log"));
  const CommandResult r = run_tagsmith(dir, {"render", "label.prn", "-f", "text", "-o", "pipe"});
  // cat ends when the writer closes the pipe. Had a new file been renamed over the FIFO, cat would
  // still be waiting for its writer. Its end also means that "got" is complete and can be read.
  EXPECT_TRUE(reading.ended_within(std::chrono::seconds(20))) << "the reader did not end";
  EXPECT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(dir.read("got").rfind("HELLO", 0), 0u);
}

}  // namespace
