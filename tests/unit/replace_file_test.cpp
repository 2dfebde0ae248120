// Saving a data file never loses the old one: failures at every system call,
// a real failing write, symbolic links, permissions, a file not there yet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "screens/entry_screens.hpp"
#include "screens/save_messages.hpp"
#include "store/address_record.hpp"
#include "store/datafiles.hpp"
#include "store/file_ops.hpp"
#include "support/folder_files.hpp"
#include "support/memory_keys.hpp"
#include "support/scoped_file_ops.hpp"
#include "support/temp_dir.hpp"

namespace {

using tagsmith::AddressRecord;
using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;

// Fields are numbered from 1 and the array from 0, hence the k - 1. strcpy checks no length, so
// each line given here must fit its field with the closing zero.
AddressRecord make_form(const std::array<const char*, 5>& lines) {
  AddressRecord record{};
  for (int k = 1; k <= 5; ++k)
    std::strcpy(tagsmith::field(record, k), lines[static_cast<std::size_t>(k - 1)]);
  return record;
}

// The records both writers save in these tests, and the bytes they must give.
struct Data {
  AddressRecord addresses[tagsmith::kTableSlots];
  AddressRecord header;
  Data() {
    addresses[0] = make_form({"Ann Smith\n", "12 High St\n", "\n", "Leeds\n", "LS1 4AB\n"});
    addresses[1] = make_form({"Bob\n", "\n", "\n", "\n", "YO1\n"});
    header = make_form({"From\n", "Acme Ltd\n", "\n", "1 Dock Rd\n", "Hull\n"});
  }
};

// Lets one test body run against both data files; a save returns whether it was stored, after
// telling the user about a failure.
struct Writer {
  const char* file;
  bool (*save)(const Data&);
  const char* bytes;  // what a successful save leaves in the file
};

// The two files differ in their line ends: the addresses are stored with \r\n, the header with the
// bare \n it has in memory.
const Writer kWriters[] = {
    {"add.dta",
     [](const Data& d) {
       tagsmith::AddressBook book;
       std::copy(std::begin(d.addresses), std::end(d.addresses), book.records());
       // The argument is the index of the last record, not a count: 1 saves records 0 and 1, ten
       // lines in all.
       const tagsmith::AddressSave result = book.save(1);
       tagsmith::tell_address_save(result);
       return result.saved;
     },
     "Ann Smith\r\n12 High St\r\n\r\nLeeds\r\nLS1 4AB\r\nBob\r\n\r\n\r\n\r\nYO1\r\n"},
    {"header.dta",
     [](const Data& d) {
       const tagsmith::HeaderSave result = tagsmith::writehead(&d.header);
       tagsmith::tell_header_save(result);
       return result.saved;
     },
     "From\nAcme Ltd\n\n1 Dock Rd\nHull\n"},
};

// Unlike what either writer produces, so an untouched file can be told from a rewritten one.
const std::string kOldBytes = "old\r\nfile\r\n\r\n\r\n\r\n";

// Names in a folder, but for the lock files, which stay once a save made
// them (removing one would race with a program waiting for it).
using testing_support::names_in;

// Each row is followed by one newline, so a row takes kColumns + 1 characters. The colour check in
// OldFileStaysWholeAndTheUserIsTold relies on that to turn an offset back into a row and a column.
std::string whole_screen(const conio::Screen& screen) {
  std::string text;
  for (int row = 1; row <= conio::kRows; ++row) text += screen.row_text(row) + "\n";
  return text;
}

// --- Faults injected at the system-call seam -------------------------------

int g_errno = 0;
// Calls of write_fails_part_way so far. It must be set to 0 before each save, or the first write
// would already fail and the short write would not be tried.
int g_writes = 0;

// The replacements are plain functions that can carry no state of their own, so the error to
// report comes from g_errno.
int open_fails(const char*, int, mode_t) {
  errno = g_errno;
  return -1;
}
ssize_t write_fails(int, const void*, size_t) {
  errno = g_errno;
  return -1;
}
// The first write gets three bytes out, the next one fails.
ssize_t write_fails_part_way(int fd, const void* data, size_t size) {
  // Really writes at most three bytes and reports that short count. The save has to come back for
  // the rest, and that second call fails with three bytes already in the file.
  if (g_writes++ == 0) return ::write(fd, data, std::min<size_t>(size, 3));
  errno = g_errno;
  return -1;
}
int fsync_fails(int) {
  errno = g_errno;
  return -1;
}
int close_fails(int fd) {
  ::close(fd);
  // The descriptor is really closed first, so the many cases leak none. errno is set afterwards
  // because the real close may change it.
  errno = g_errno;
  return -1;
}
// Nothing is moved, so at this point the new contents are complete under another name, which the
// save then has to remove.
int rename_fails(const char*, const char*) {
  errno = g_errno;
  return -1;
}

struct Fault {
  const char* name;
  tagsmith::FileOps ops;
  int error;
};

// Each entry replaces one call and keeps the system's own for the other four. The initialisers
// follow the order of the members: open, write, fsync, close, rename.
// EntryScreensKeepWhatWasEntered picks an entry by its position, so a new one belongs at the end.
std::vector<Fault> faults() {
  const tagsmith::FileOps& sys = tagsmith::system_file_ops();
  return {
      {"open", {open_fails, sys.write, sys.fsync, sys.close, sys.rename}, EACCES},
      {"write", {sys.open, write_fails, sys.fsync, sys.close, sys.rename}, ENOSPC},
      {"write after a short write",
       {sys.open, write_fails_part_way, sys.fsync, sys.close, sys.rename},
       ENOSPC},
      {"fsync", {sys.open, sys.write, fsync_fails, sys.close, sys.rename}, EIO},
      {"close", {sys.open, sys.write, sys.fsync, close_fails, sys.rename}, EIO},
      {"rename", {sys.open, sys.write, sys.fsync, sys.close, rename_fails}, EROFS},
  };
}

// Six faults, two writers, and a file that was there or not: 24 saves, each in a new folder with a
// new console.
TEST(FailedSave, OldFileStaysWholeAndTheUserIsTold) {
  for (const Fault& fault : faults()) {
    for (const Writer& writer : kWriters) {
      for (const bool existed : {true, false}) {
        SCOPED_TRACE(std::string(fault.name) + " fails, " + writer.file +
                     (existed ? " existed" : " new"));
        ScopedTempDir dir;
        if (existed) write_file(writer.file, kOldBytes);
        testing_support::ScopedConsole console;
        // White on blue, set before the save so that the message has colours to keep; the
        // attribute is checked at the end of the pass.
        conio::textcolor(15);
        conio::textbackground(1);
        // The key must be waiting before the save starts, because the message is shown and the key
        // read inside writer.save.
        console.keys().type("k");
        g_errno = fault.error;
        g_writes = 0;
        const Data data;
        // Starts as true, so the check below passes only when the save itself reported the
        // failure.
        bool saved = true;
        {
          // The inner block ends the replacement before the checks, which read the folder through
          // the real calls.
          testing_support::ScopedFileOps ops(fault.ops);
          saved = writer.save(data);
        }
        EXPECT_FALSE(saved);
        if (existed) {
          EXPECT_EQ(read_file(writer.file), kOldBytes);
          EXPECT_EQ(names_in("."), std::set<std::string>{writer.file})
              << "temporary file left behind";
        } else {
          EXPECT_EQ(names_in("."), std::set<std::string>{}) << "a file was left behind";
        }

        // The message names the file and the reason and waits for one key.
        const std::string screen = whole_screen(console.screen());
        EXPECT_NE(screen.find(writer.file), std::string::npos) << screen;
        EXPECT_NE(screen.find(std::strerror(fault.error)), std::string::npos) << screen;
        EXPECT_NE(screen.find("Press any key to continue."), std::string::npos) << screen;
        // Together with the next line: the one key was used, and it was asked for exactly once.
        EXPECT_EQ(console.keys().pending(), 0u);
        EXPECT_EQ(console.keys().waits(), 1u);
        // In the program's colours.
        const auto at = screen.find("Press any key to continue.");
        if (at != std::string::npos) {
          // Undoes the layout of whole_screen. With 80 columns a row takes 81 characters, so
          // offset 165 is row 165 / 81 + 1 = 3 and column 165 % 81 + 1 = 4.
          const int row = static_cast<int>(at / (conio::kColumns + 1)) + 1;
          const int column = static_cast<int>(at % (conio::kColumns + 1)) + 1;
          // The background is in the high four bits and the text colour in the low four: 1 * 16 +
          // 15 is 0x1F.
          EXPECT_EQ(console.screen().cell(column, row).attr, 0x1F);
        }
      }
    }
  }
}

// The entry screens go on with what was entered when the save fails.
TEST(FailedSave, EntryScreensKeepWhatWasEntered) {
  // The second entry of faults(): the first write already fails, with ENOSPC.
  const Fault fault = faults()[1];
  g_errno = fault.error;
  {
    ScopedTempDir dir;
    write_file("add.dta", kOldBytes);
    testing_support::ScopedConsole console;
    // "New" and four empty lines make up the five lines of a record, N answers what is asked next,
    // and k dismisses the message of the failed save.
    console.keys().type(
        "New\r\r\r\r\rN"
        "k");
    tagsmith::AddressBook book;
    AddressRecord* addresses = book.records();
    addresses[0] = make_form({"old\n", "file\n", "\n", "\n", "\n"});
    int total = -1;
    {
      testing_support::ScopedFileOps ops(fault.ops);
      total = tagsmith::add_addresses(book);
    }
    // The total is again the index of the last record: the new one went to slot 1 behind the old
    // one and counts although it was not stored.
    EXPECT_EQ(total, 1);
    EXPECT_STREQ(addresses[1].line1, "New\n");
    EXPECT_EQ(read_file("add.dta"), kOldBytes);
    EXPECT_NE(whole_screen(console.screen()).find("Press any key to continue."), std::string::npos);
    EXPECT_EQ(console.keys().pending(), 0u);
  }
  {
    ScopedTempDir dir;
    write_file("header.dta", kOldBytes);
    testing_support::ScopedConsole console;
    // Five lines, each ended by Enter, then the key for the message.
    console.keys().type(
        "a\rb\rc\rd\re\r"
        "k");
    AddressRecord header = make_form({"x\n", "x\n", "x\n", "x\n", "x\n"});
    tagsmith::AddressBook book;
    {
      testing_support::ScopedFileOps ops(fault.ops);
      tagsmith::change_header(book, &header);
    }
    // The first and last lines show that the whole entry replaced the x lines in memory, while
    // header.dta keeps its old bytes.
    EXPECT_STREQ(header.line1, "a\n");
    EXPECT_STREQ(header.line5, "e\n");
    EXPECT_EQ(read_file("header.dta"), kOldBytes);
    EXPECT_NE(whole_screen(console.screen()).find("Press any key to continue."), std::string::npos);
    EXPECT_EQ(console.keys().pending(), 0u);
  }
}

// --- A write that really fails: a file size limit --------------------------

// Runs in a child: the file may grow to 8 bytes only, so the save fails
// with EFBIG part way. Returns what went wrong, or "" when all held.
std::string save_under_size_limit(const Writer& writer) {
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write beyond the limit returns EFBIG instead of ending the process.
  // The hard limit is lowered too, and an ordinary process cannot raise it again, which is why
  // this runs in a child.
  const rlimit limit{8, 8};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
  testing_support::ScopedConsole console;
  console.keys().type("k");
  const Data data;
  // Problems are returned as text and not as test assertions, since a failure recorded in the
  // child would be lost to the parent.
  if (writer.save(data)) return "reported as saved";
  const std::string screen = whole_screen(console.screen());
  if (screen.find(std::strerror(EFBIG)) == std::string::npos) return "reason not shown:\n" + screen;
  if (screen.find("Press any key to continue.") == std::string::npos)
    return "no key prompt:\n" + screen;
  if (console.keys().pending() != 0) return "key not consumed";
  return "";
}

TEST(FailedSave, FileSizeLimitReallyFails) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.file);
    ScopedTempDir dir;
    write_file(writer.file, kOldBytes);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // The child inherits the folder, the open pipe and the writer, so nothing needs to be passed
    // to it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipe_fds[0]);
      const std::string problem = save_under_size_limit(writer);
      // The size limit applies to files and not to pipes, so the report still gets through.
      [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], problem.data(), problem.size());
      // Leaves without running destructors; otherwise the child's ScopedTempDir would clean up the
      // folder the parent is about to check.
      _exit(0);
    }
    ::close(pipe_fds[1]);
    std::string problem;
    char buf[512];
    // Reads to the end before waiting, so a long report cannot block the child on a full pipe. The
    // end comes only once every write end is closed, hence the parent's own close above.
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
      problem.append(buf, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that was killed sends no report, and the empty text would look like success without
    // this check.
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read_file(writer.file), kOldBytes);
    EXPECT_EQ(names_in("."), std::set<std::string>{writer.file}) << "temporary file left behind";
  }
}

// --- What a rewrite keeps ---------------------------------------------------

// Each case in a folder of its own, as a program of its own would see it.
TEST(Rewrite, SymbolicLinkOfOurOwnKeepsPointingAtItsTarget) {
  const struct {
    const char* name;
    const char* target_file;  // the file that must receive the bytes
    const char* link;         // what the data file's link says ("@" is the folder)
    const char* hop;          // an intermediate link, or nullptr
    const char* hop_link;
  } cases[] = {
      {"same directory", "target.dta", "target.dta", nullptr, ""},
      {"into a subdirectory", "real/sub.dta", "real/sub.dta", nullptr, ""},
      {"absolute", "real/abs.dta", "@/real/abs.dta", nullptr, ""},
      {"two links, the second relative to its own directory", "real/end.dta", "real/hop",
       "real/hop", "end.dta"},
  };
  const Data data;
  for (const Writer& writer : kWriters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(writer.file) + ": " + c.name);
      ScopedTempDir dir;
      testing_support::ScopedConsole console;
      std::filesystem::create_directory("real");
      std::string link = c.link;
      // The temporary folder's path is known only at run time, so "@/real/abs.dta" becomes that
      // path followed by /real/abs.dta.
      if (link[0] == '@') link = dir.path() + link.substr(1);
      write_file(c.target_file, kOldBytes);
      // In the case with two links the data file leads to real/hop, which says end.dta. That name
      // counts from real, so the bytes belong in real/end.dta; taken from the current folder they
      // would make a stray end.dta, which the list of names below would show.
      if (c.hop != nullptr) std::filesystem::create_symlink(c.hop_link, c.hop);
      std::filesystem::create_symlink(link, writer.file);
      EXPECT_TRUE(writer.save(data));
      // A save that renamed its new file onto the link's name would replace the link with a
      // regular file and leave the target old.
      ASSERT_TRUE(std::filesystem::is_symlink(writer.file));
      EXPECT_EQ(std::filesystem::read_symlink(writer.file).string(), link);
      if (c.hop != nullptr) {
        ASSERT_TRUE(std::filesystem::is_symlink(c.hop));
        EXPECT_EQ(std::filesystem::read_symlink(c.hop).string(), c.hop_link);
      }
      EXPECT_EQ(read_file(c.target_file), writer.bytes);
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.target_file)));
      std::set<std::string> expected = {"real", writer.file};
      // A target without a slash lies beside the link and is listed with it; the others are inside
      // real, which is made for each case.
      if (std::string(c.target_file).find('/') == std::string::npos) expected.insert(c.target_file);
      EXPECT_EQ(names_in("."), expected);
      EXPECT_EQ(console.keys().waits(), 0u);
    }
  }
}

// The umask is tightened so that only an explicit chmod can keep the mode.
class ScopedUmask {
 public:
  // umask returns the mask it replaces, so one call both sets the new one and gives the value to
  // restore. The mask belongs to the whole process and would otherwise carry over into later
  // tests.
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

mode_t mode_of(const char* name) {
  struct stat st {};
  EXPECT_EQ(::stat(name, &st), 0);
  // Drops the file type and keeps the permission bits with the set-id and sticky bits.
  return st.st_mode & 07777;
}

TEST(Rewrite, PermissionsSurvive) {
  // Under this mask a file created with 0666 comes out as 0600, so the modes 0640, 0604 and 0664
  // can survive only if the save sets them itself.
  const ScopedUmask umask(077);
  const Data data;
  for (const Writer& writer : kWriters) {
    for (const mode_t mode : {0640, 0604, 0664, 0600}) {
      // The mode appears in decimal in a failure message: 0640 is shown as 416.
      SCOPED_TRACE(std::string(writer.file) + " mode " + std::to_string(mode));
      ScopedTempDir dir;
      testing_support::ScopedConsole console;
      write_file(writer.file, kOldBytes);
      ASSERT_EQ(::chmod(writer.file, mode), 0);
      EXPECT_TRUE(writer.save(data));
      EXPECT_EQ(read_file(writer.file), writer.bytes);
      EXPECT_EQ(mode_of(writer.file), mode);
      EXPECT_EQ(console.keys().waits(), 0u);
    }
  }
}

TEST(Rewrite, NewFileIsCreatedWhenNoneExisted) {
  ScopedTempDir dir;
  testing_support::ScopedConsole console;
  const Data data;
  // With nothing to take a mode from, the usual rule applies: 0666 without the bits of 022 is
  // 0644.
  const ScopedUmask umask(022);
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.file);
    ASSERT_FALSE(testing_support::file_exists(writer.file));
    EXPECT_TRUE(writer.save(data));
    EXPECT_EQ(read_file(writer.file), writer.bytes);
    EXPECT_EQ(mode_of(writer.file), 0644);
  }
  // Both writers share one folder here, so the list also shows that neither left a temporary file
  // or removed the other's.
  EXPECT_EQ(names_in("."), (std::set<std::string>{"add.dta", "header.dta"}));
  EXPECT_EQ(console.keys().waits(), 0u);
}

}  // namespace
