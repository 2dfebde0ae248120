// What a save will not write over, and what it keeps before a rewrite that
// would drop bytes: through the real program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::named_record;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

// Drives the program through a terminal session against an add.dta it must not replace, or one
// whose rewrite would lose bytes. Two tables feed two parameterized tests, and a separate test
// covers a read-only file. Each test prepares the folder before the program starts, enters a
// record named NEW, follows the prompts in screen order, then quits and inspects the folder. A
// refused save ends with exit status 3 and an unchanged file; a lossy rewrite ends with two
// records in add.dta and the old bytes in add.dta.bak.
const std::string kOld = testing_support::record_bytes(named_record("OLD"));

// One record typed on the label entry screen, up to its save.
::testing::AssertionResult type_record(PtySession& s, const std::string& name) {
  // The session must be at the menu here. Waiting for kNote keeps the record's lines from being
  // typed before the entry screen is up.
  s.type("3");
  auto shown = s.wait_text(10, 22, testing_support::kNote);
  if (!shown) return shown;
  return testing_support::type_lines(s, named_record(name), 24, "  ");
}

::testing::AssertionResult message(PtySession& s, const std::string& what,
                                   const std::string& reason) {
  // Text at column 10 has nine spaces before it in row_text, and the prompt's 26 characters leave
  // the cursor at 10 + 26 = 36. Rows 10 and 12 are compared whole, so extra words fail too.
  auto shown = s.wait_screen(10, 16, "Press any key to continue.", 36, 16);
  if (!shown) return shown;
  if (s.row_text(10) != std::string(9, ' ') + what ||
      s.row_text(12) != std::string(9, ' ') + reason)
    return ::testing::AssertionFailure() << "expected \"" << what << "\" / \"" << reason << "\"\n"
                                         << s.dump();
  return ::testing::AssertionSuccess();
}

// --- Not a regular file, or a link of another user: refused ---------------

struct Refusal {
  const char* name;
  // Makes add.dta in `dir`; false (with the reason in `why`) when this
  // system cannot.
  std::function<bool(const TempDir& dir, std::string& why)> make;
  const char* reason;
  bool needs_root;
};

// Puts type, permissions, owner and content into one string to compare before and after. lstat
// looks at a link itself, so a link replaced by a plain file shows up. Only a regular file is
// opened, since opening a FIFO could block. Mode 0644 and uid 0 give "33188 uid 0 " and then the
// bytes, as st_mode is printed in decimal with its type bits.
std::string describe_file(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  std::string text = std::to_string(st.st_mode) + " uid " + std::to_string(st.st_uid);
  if (S_ISLNK(st.st_mode)) text += " -> " + std::filesystem::read_symlink(path).string();
  if (S_ISREG(st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    text += " " + std::string(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

const Refusal kRefusals[] = {
    {"LinkOfAnotherUser",
     [](const TempDir& dir, std::string& why) {
       dir.write("real.dta", kOld);
       std::filesystem::create_symlink("real.dta", dir.file("add.dta"));
       // lchown changes the owner of the link and leaves real.dta alone. The uid must match the
       // number in the expected reason below.
       if (::lchown(dir.file("add.dta").c_str(), 1501, 1501) == 0) return true;
       why = std::string("lchown: ") + std::strerror(errno);
       return false;
     },
     "refused: add.dta is a symbolic link of another user (uid 1501)", true},
    {"OwnLinkToADevice",
     [](const TempDir& dir, std::string&) {
       // The link belongs to the user running the test, so its owner is no ground for refusal; the
       // reason names the target, not add.dta.
       std::filesystem::create_symlink("/dev/null", dir.file("add.dta"));
       return true;
     },
     "refused: /dev/null is not a regular file", false},
    {"DeviceNode",
     [](const TempDir& dir, std::string& why) {
       if (::mknod(dir.file("add.dta").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return true;
       why = std::string("mknod: ") + std::strerror(errno);
       return false;
     },
     "refused: add.dta is not a regular file", true},
    {"Fifo",
     [](const TempDir& dir, std::string&) {
       return ::mkfifo(dir.file("add.dta").c_str(), 0666) == 0;
     },
     "refused: add.dta is not a regular file", false},
    {"Directory",
     [](const TempDir& dir, std::string&) {
       return std::filesystem::create_directory(dir.file("add.dta"));
     },
     "refused: add.dta is not a regular file", false},
};

class RefusedSave : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedSave, MessageNamesItNothingChangesAndTheEndSaysSo) {
  const Refusal& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root to make it";
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  std::string why;
  ASSERT_TRUE(c.make(dir, why)) << why;
  const std::string before = describe_file(dir.file("add.dta"));
  // Only LinkOfAnotherUser makes real.dta; in the other cases this is "missing" both times and
  // still compares equal.
  const std::string real_before = describe_file(dir.file("real.dta"));

  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(testing_support::at_menu(s));  // reading it neither blocks nor changes it
  ASSERT_TRUE(type_record(s, "NEW"));
  ASSERT_TRUE(
      message(s, "add.dta was not saved; what you entered is kept until you quit.", c.reason));
  s.type(" ");
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(testing_support::at_menu(s));
  s.type("5");
  ASSERT_TRUE(testing_support::at_quit_question(s));
  s.type("y");
  // NEW never reached the disk, so quitting has to be confirmed and ends with status 3.
  EXPECT_TRUE(s.exits_with(3));

  EXPECT_EQ(describe_file(dir.file("add.dta")), before);
  EXPECT_EQ(describe_file(dir.file("real.dta")), real_before);
  EXPECT_EQ(testing_support::save_leftovers(dir.path()), std::set<std::string>{});
}

// Registered as Files/RefusedSave, so the plain TEST below can share the name RefusedSave without
// a clash of fixtures.
INSTANTIATE_TEST_SUITE_P(Files, RefusedSave, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A read-only add.dta in a folder anyone may write: the rename would go
// through, but the file says it is not to be written. Run as an ordinary
// user (root may write anything).
TEST(RefusedSave, ReadOnlyFileOfAWritableFolder) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", kOld);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.file("add.dta").c_str(), 0444), 0);
  SessionOptions options = testing_support::in_folder(dir);
  if (::geteuid() == 0) {
    // options.program must be copied into the arguments before the next line overwrites it, or
    // setpriv would be told to run itself. Mode 0777 lets uid 65534 create files in the folder,
    // while 0444 denies it writing to add.dta.
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", options.program};
    options.program = "/usr/bin/setpriv";
  }
  const std::string before = describe_file(dir.file("add.dta"));

  PtySession s(options);
  ASSERT_TRUE(testing_support::at_menu(s));
  ASSERT_TRUE(type_record(s, "NEW"));
  ASSERT_TRUE(message(s, "add.dta was not saved; what you entered is kept until you quit.",
                      std::string("open: ") + std::strerror(EACCES)));
  s.type(" ");
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(testing_support::at_menu(s));
  s.type("5");
  ASSERT_TRUE(testing_support::at_quit_question(s));
  s.type("y");
  EXPECT_TRUE(s.exits_with(3));
  EXPECT_EQ(describe_file(dir.file("add.dta")), before);
}

// --- Bytes the table does not carry: the old file is kept first -----------

struct Lossy {
  const char* name;
  std::string bytes;
  bool kept;  // a rewrite drops something, so add.dta.bak is made
};

// kOld must stay defined above this table, as objects in one file are initialized in order of
// definition. NulBytes passes a length because the string would otherwise end at the NUL: 4 bytes
// up to the D and five CR LF pairs make 14. The last two rows lose nothing in a rewrite, so no
// backup is expected.
const Lossy kLossy[] = {
    {"DataAfterACtrlZ", kOld + "\x1a" + testing_support::record_bytes(named_record("HIDDEN")),
     true},
    {"NulBytes", std::string("OL\0D\r\n\r\n\r\n\r\n\r\n", 14), true},
    {"LoneCr", "OLD\rX\r\n\r\n\r\n\r\n\r\n", true},
    {"CtrlZAtTheEndOnly", kOld + "\x1a", false},
    {"LfOnlyWithoutTheLastNewline", "OLD\n\n\n\n", false},
};

class LossyRewrite : public ::testing::TestWithParam<Lossy> {};

TEST_P(LossyRewrite, OldFileKeptAsBakAndTold) {
  const Lossy& c = GetParam();
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", c.bytes);
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(testing_support::at_menu(s));
  ASSERT_TRUE(type_record(s, "NEW"));
  // The notice comes before the next prompt and waits for a key; a row that loses nothing must go
  // straight to the prompt.
  if (c.kept) {
    ASSERT_TRUE(message(s, "add.dta held data the address table cannot take.",
                        "The old file was kept as add.dta.bak."));
    s.type(" ");
  }
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(testing_support::at_menu(s));
  EXPECT_TRUE(testing_support::quits_cleanly(s));
  if (c.kept) {
    EXPECT_EQ(testing_support::escaped(dir.read("add.dta.bak")), testing_support::escaped(c.bytes));
  } else {
    EXPECT_FALSE(dir.exists("add.dta.bak"));
  }
  const auto records = testing_support::address_records(dir.read("add.dta"));
  ASSERT_TRUE(records.has_value()) << testing_support::escaped(dir.read("add.dta"));
  // One old record plus NEW. In DataAfterACtrlZ a third would mean that HIDDEN had been read as a
  // record.
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ(records->back(), named_record("NEW"));
}

INSTANTIATE_TEST_SUITE_P(Files, LossyRewrite, ::testing::ValuesIn(kLossy),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
