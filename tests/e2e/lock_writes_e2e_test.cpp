// What the locks cost on disk, seen by strace in the real programs: a save
// flushes its new file and its folder, nothing else; `tagsmith edit` takes
// the lock once; and a start of tagsmt32 in a folder whose lock files exist
// writes and flushes nothing before its first frame. Another program's
// save under way at the start is waited for, and the wait is on screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::PtySession;
using testing_support::TempDir;

constexpr const char* kStrace = "/usr/bin/strace";

// LeakSanitizer cannot run under ptrace: the sanitized programs are
// traced without it. The programs take the sanitizer options of this
// process, changed for the scope.
class TracedWithoutLeakChecks {
 public:
  TracedWithoutLeakChecks() {  // NOLINT(modernize-use-equals-default): empty unsanitized
#ifdef TAGSMITH_SANITIZED
    const char* old = std::getenv("ASAN_OPTIONS");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    const std::string value = (had_ ? saved_ + ":" : std::string()) + "detect_leaks=0";
    ::setenv("ASAN_OPTIONS", value.c_str(), 1);
#endif
  }
  ~TracedWithoutLeakChecks() {  // NOLINT(modernize-use-equals-default): empty unsanitized
#ifdef TAGSMITH_SANITIZED
    if (had_) {
      ::setenv("ASAN_OPTIONS", saved_.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
#endif
  }
  TracedWithoutLeakChecks(const TracedWithoutLeakChecks&) = delete;
  TracedWithoutLeakChecks& operator=(const TracedWithoutLeakChecks&) = delete;

 private:
  [[maybe_unused]] bool had_ = false;
  std::string saved_;
};

CommandResult run(const TempDir& dir, const std::vector<std::string>& argv) {
  Command c;
  c.program = argv.front();
  c.args.assign(argv.begin() + 1, argv.end());
  c.cwd = dir.path();
  return testing_support::run_command(c);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The system calls of `tagsmith args` named in `calls`, one a line.
std::vector<std::string> traced(const TempDir& dir, const std::string& calls,
                                const std::vector<std::string>& args) {
  const TracedWithoutLeakChecks untraced_leaks;
  std::vector<std::string> argv = {
      kStrace, "-f", "-qq", "-o", dir.file("trace"), "-e", "trace=" + calls, TAGSMITH_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const CommandResult r = run(dir, argv);
  EXPECT_EQ(r.status.code, 0) << r.err;
  std::vector<std::string> lines;
  for (const std::string& line : lines_of(dir.read("trace"))) {
    if (line.find("+++") == std::string::npos && line.find("---") == std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

constexpr const char* kFlushes = "fsync,fdatasync,syncfs,sync,msync,sync_file_range";

// The data file's and its folder's fsync, in that order: the lock file's
// note is not flushed, whether the save makes the lock files or finds them.
TEST(LockWrites, ASaveFlushesItsFileAndItsFolderOnly) {
  TempDir dir;
  dir.write("a.csv", "line1,line2,line3,line4,line5\nANN,,,,\n");
  dir.write("b.csv", "line1,line2,line3,line4,line5\nBOB,,,,\n");
  for (const char* csv : {"a.csv", "b.csv"}) {
    SCOPED_TRACE(csv);
    const std::vector<std::string> calls = traced(dir, kFlushes, {"import", csv});
    ASSERT_EQ(calls.size(), 2u) << joined(calls);
    EXPECT_NE(calls[0].find("fsync("), std::string::npos) << joined(calls);
    EXPECT_NE(calls[1].find("fsync("), std::string::npos) << joined(calls);
  }
  const std::vector<std::string> header =
      traced(dir, kFlushes, {"header", "--set", "ACME", "1 MAIN ST", "", "", ""});
  EXPECT_EQ(header.size(), 2u) << joined(header);
  EXPECT_TRUE(dir.exists(".add.dta.lock"));
  EXPECT_FALSE(dir.exists(".add.dta.lockfile"));
}

// The read, the check and the write of an edit under one lock: one lock
// file made, one save.
TEST(LockWrites, AnEditTakesTheLockOnce) {
  TempDir dir;
  dir.write("add.dta", testing_support::record_bytes(testing_support::named_record("ANN")));
  dir.write("a.csv", "line1,line2,line3,line4,line5\nBOB,,,,\n");
  ASSERT_EQ(run(dir, {TAGSMITH_PATH, "import", dir.file("a.csv")}).status.code, 0);
  const std::vector<std::string> calls =
      traced(dir, "link,linkat,fsync", {"edit", "1", "--line", "2", "1 HIGH ST"});
  std::size_t links = 0;
  std::size_t flushes = 0;
  for (const std::string& call : calls) {
    if (call.find(".add.dta.lockfile") != std::string::npos) ++links;
    if (call.find("fsync(") != std::string::npos) ++flushes;
  }
  EXPECT_EQ(links, 1u) << joined(calls);
  EXPECT_EQ(flushes, 2u) << joined(calls);
}

// tagsmt32 started in a folder where saves ran (their lock files are
// there): until its first frame is on the terminal, it writes to no file
// but the terminal, and makes, renames, removes and flushes nothing.
TEST(LockWrites, AStartWritesNothingBeforeTheFirstFrame) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("a.csv", "line1,line2,line3,line4,line5\nANN,,,,\n");
  ASSERT_EQ(run(dir, {TAGSMITH_PATH, "import", dir.file("a.csv")}).status.code, 0);
  ASSERT_EQ(run(dir, {TAGSMITH_PATH, "header", "--set", "ACME", "", "", "", ""}).status.code, 0);
  ASSERT_TRUE(dir.exists(".add.dta.lock"));
  ASSERT_TRUE(dir.exists(".header.dta.lock"));

  const TracedWithoutLeakChecks untraced_leaks;
  testing_support::SessionOptions options = testing_support::in_folder(dir);
  options.program = kStrace;
  options.args = {"-f",
                  "-qq",
                  "-s",
                  "100000",
                  "-o",
                  dir.file("trace"),
                  "-e",
                  std::string("trace=openat,write,writev,pwrite64,fsync,fdatasync,link,linkat,") +
                      "rename,renameat,renameat2,unlink,unlinkat,ftruncate,fchmod,fchown," +
                      "fsetxattr,mkdir,close",
                  TAGSMT32_PATH};
  PtySession s(options);
  ASSERT_TRUE(testing_support::at_menu(s, std::chrono::seconds(10)));
  EXPECT_TRUE(testing_support::quits_cleanly(s));

  const std::vector<std::string> calls = lines_of(dir.read("trace"));
  const std::regex tty_open(R"(openat\(AT_FDCWD, "/dev/tty", [^)]*\) = (\d+))");
  const std::regex file_open(R"re(openat\([^"]*"([^"]*)", [^)]*\) = (\d+))re");
  const std::regex write_to(R"((?:write|writev|pwrite64)\((\d+),)");
  const std::regex closed(R"(close\((\d+)\))");
  std::string tty;
  std::map<std::string, std::string> files;  // descriptor -> path, as opened
  bool framed = false;
  std::vector<std::string> changes;
  for (const std::string& call : calls) {
    std::smatch m;
    if (tty.empty() && std::regex_search(call, m, tty_open)) tty = m[1];
    if (!tty.empty() && std::regex_search(call, m, write_to) && m[1] == tty &&
        call.find("Enter your choice") != std::string::npos) {
      framed = true;
      break;
    }
    if (std::regex_search(call, m, file_open) && m[1] != "/dev/tty") files[m[2]] = m[1];
    if (std::regex_search(call, m, closed)) files.erase(m[1]);
    // Writes to a file opened by name (not the terminal, nor a pipe of the
    // sanitizers' own).
    const bool writes_a_file = std::regex_search(call, m, write_to) && files.count(m[1]) != 0;
    const bool opens_for_change =
        call.find("openat(") != std::string::npos && call.find("/dev/tty") == std::string::npos &&
        (call.find("O_CREAT") != std::string::npos || call.find("O_WRONLY") != std::string::npos ||
         call.find("O_RDWR") != std::string::npos) &&
        call.find("= -1") == std::string::npos;
    bool other = false;
    for (const char* name :
         {"fsync(", "fdatasync(", "link(", "linkat(", "rename(", "renameat(", "renameat2(",
          "unlink(", "unlinkat(", "ftruncate(", "fchmod(", "fchown(", "fsetxattr(", "mkdir("}) {
      other = other || call.find(name) != std::string::npos;
    }
    if (writes_a_file || opens_for_change || other) changes.push_back(call);
  }
  ASSERT_FALSE(tty.empty()) << joined(calls);
  ASSERT_TRUE(framed) << "no first frame in the trace\n" << joined(calls);
  EXPECT_EQ(changes, std::vector<std::string>{}) << "before the first frame";
}

// A save under way when tagsmt32 starts (its lock file fresh, of another
// machine): the blank screen says what it waits for; once the lock file
// is gone, the menu comes.
TEST(LockWrites, AStartThatWaitsForALockSaysSo) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", testing_support::record_bytes(testing_support::named_record("ANN")));
  dir.write(".add.dta.lock", "");
  dir.write(".add.dta.lockfile",
            "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90-4026531836-77 "
            "elsewhere 0123456789abcdef0123456789abcdef\n");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(s.wait_text(1, 1, "Waiting for another program to finish saving add.dta...",
                          std::chrono::seconds(5)));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(s.row_text(row), "") << row;
  std::remove(dir.file(".add.dta.lockfile").c_str());
  ASSERT_TRUE(testing_support::at_menu(s, std::chrono::seconds(10)));
  EXPECT_TRUE(testing_support::menu_whole(s));
  EXPECT_TRUE(testing_support::quits_cleanly(s));
}

// A save of another machine that does not end (its lock file fresh): a
// command waits once, 10 seconds, whatever it does under the lock (an
// import reads and saves), then names the lock file, its holder and how to
// remove it; a read does not go on without the lock.
TEST(LockWrites, AStuckLockIsOneWaitNamedAndNotReadPast) {
  TempDir dir;
  const std::string book = testing_support::record_bytes(testing_support::named_record("ANN"));
  dir.write("add.dta", book);
  dir.write("b.csv", "line1,line2,line3,line4,line5\nBOB,,,,\n");
  dir.write(".add.dta.lock", "");
  dir.write(".add.dta.lockfile",
            "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90-4026531836-77 "
            "elsewhere 0123456789abcdef0123456789abcdef\n");
  // Two seconds old when the commands start, still fresh after their wait:
  // the age they tell is of their last look, which may come a few
  // milliseconds before the 10 seconds are up.
  const timespec two_seconds_ago[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 2, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(".add.dta.lockfile").c_str(), two_seconds_ago, 0), 0);
  const std::regex told(
      "tagsmith: add.dta was not read: lock: another program keeps add.dta locked: "
      "\\.add\\.dta\\.lockfile names elsewhere, process 77, written 1[1-9] s ago; if no program "
      "there is saving add\\.dta, remove \\.add\\.dta\\.lockfile\n");
  CommandResult list, import;
  std::chrono::steady_clock::duration list_took{}, import_took{};
  const auto start = std::chrono::steady_clock::now();
  std::thread lister([&] {
    list = run(dir, {TAGSMITH_PATH, "list"});
    list_took = std::chrono::steady_clock::now() - start;
  });
  import = run(dir, {TAGSMITH_PATH, "import", dir.file("b.csv")});
  import_took = std::chrono::steady_clock::now() - start;
  lister.join();
  for (const auto& [what, r, took] :
       {std::tuple{"list", &list, list_took}, std::tuple{"import", &import, import_took}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r->status.code, 1);
    EXPECT_EQ(r->out, "") << "nothing read without the lock";
    EXPECT_TRUE(std::regex_match(r->err, told)) << r->err;
    EXPECT_GE(took, std::chrono::milliseconds(9900));
    EXPECT_LT(took, std::chrono::seconds(15))
        << "one wait, not one for the read and one for the save";
  }
  EXPECT_EQ(dir.read("add.dta"), book);
}

// Without a wait, nothing is said: the first screen is the menu.
TEST(LockWrites, AStartWithoutAWaitSaysNothing) {
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", testing_support::record_bytes(testing_support::named_record("ANN")));
  dir.write(".add.dta.lock", "");
  PtySession s(testing_support::in_folder(dir));
  ASSERT_TRUE(testing_support::at_menu(s));
  EXPECT_TRUE(testing_support::menu_whole(s));
  EXPECT_EQ(s.transcript().find("Waiting"), std::string::npos);
  EXPECT_TRUE(testing_support::quits_cleanly(s));
}

}  // namespace
