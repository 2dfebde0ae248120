// One folder mounted twice through sshfs from a private sshd on 127.0.0.1,
// the two mounts standing for two machines, without caching, as a mail
// spool on NFS is mounted: fcntl locks do not reach from one mount to the
// other, so only the lock file keeps the saves apart. Two import loops, one
// on each mount, and a clerk in tagsmt32 on one of them: every record is
// on disk, and every success reported is true.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::named_record;
using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;

// Turns off the folder cache of sshfs and the kernel's memory of attributes, names and missing
// names. With any of them on, one mount could go on missing, or still seeing, a lock file the
// other has just made or removed.
const char* const kMountOptions = "dir_cache=no,attr_timeout=0,entry_timeout=0,negative_timeout=0";

// Why FUSE cannot be used here, or "" when it can.
std::string fuse_missing() {
  // Opened rather than only looked for, so that a device this user may not use counts as missing
  // too.
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse: ") + std::strerror(errno);
  ::close(fd);
  std::ifstream filesystems("/proc/filesystems");
  const std::string list((std::istreambuf_iterator<char>(filesystems)), {});
  // The tab and the line end make this match the whole name: a kernel listing only "fuseblk" or
  // "fusectl" does not pass.
  if (list.find("\tfuse\n") == std::string::npos) return "the kernel has no fuse filesystem";
  return "";
}

// Binding to port 0 lets the kernel choose a port, and getsockname() tells which. The socket is
// closed again so that sshd can bind the number; -1 means that no port was found.
int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    if (s >= 0) ::close(s);
    return -1;
  }
  ::close(s);
  return ntohs(addr.sin_port);
}

// Only tells whether something listens on the port: the connection is dropped at once, with no SSH
// exchange.
bool accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

// argv[0] is the program and the rest its arguments, so argv must not be empty.
CommandResult run(const std::string& cwd, const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  Command c;
  c.program = argv.front();
  c.args.assign(argv.begin() + 1, argv.end());
  c.cwd = cwd;
  return testing_support::run_command(c, timeout);
}

// A private sshd on 127.0.0.1 with its own host key, configuration and
// authorized key, and the folder `shared` mounted at `mounts[0]` and
// `mounts[1]`; all of it stopped and removed again afterwards.
class LoopbackShare {
 public:
  // Only works out the paths; nothing is made or started before start(). The TempDir is kept by
  // reference and has to outlive this object.
  explicit LoopbackShare(const TempDir& dir)
      : dir_(dir), shared(dir.file("shared")), mounts{dir.file("m1"), dir.file("m2")} {}

  ::testing::AssertionResult start() {
    for (const std::string& d : {shared, mounts[0], mounts[1]}) ::mkdir(d.c_str(), 0755);
    for (const char* key : {"host_key", "client_key"}) {
      const CommandResult made = run(dir_.path(), {"/usr/bin/ssh-keygen", "-q", "-t", "ed25519",
                                                   "-N", "", "-f", dir_.file(key)});
      if (made.status.code != 0) return ::testing::AssertionFailure() << "ssh-keygen: " << made.err;
    }
    dir_.write("authorized_keys", dir_.read("client_key.pub"));
    port_ = free_port();
    if (port_ < 0) return ::testing::AssertionFailure() << "no free port on 127.0.0.1";
    dir_.write("sshd_config", "Port " + std::to_string(port_) +
                                  "\nListenAddress 127.0.0.1\nHostKey " + dir_.file("host_key") +
                                  "\nAuthorizedKeysFile " + dir_.file("authorized_keys") +
                                  "\nPidFile " + dir_.file("sshd.pid") +
                                  "\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\n"
                                  "PermitRootLogin prohibit-password\n"
                                  "Subsystem sftp internal-sftp\nLogLevel ERROR\n");
    // sshd started by root wants its privilege separation folder. Tests
    // running at once share it: each holds a shared lock on it while its
    // sshd runs, and the last one out removes it.
    if (::geteuid() == 0) {
      for (;;) {
        if (::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
          return ::testing::AssertionFailure() << "mkdir /run/sshd: " << std::strerror(errno);
        }
        run_sshd_ = ::open("/run/sshd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (run_sshd_ < 0) continue;
        ::flock(run_sshd_, LOCK_SH);
        struct stat held {};
        struct stat named {};
        if (::fstat(run_sshd_, &held) == 0 && ::stat("/run/sshd", &named) == 0 &&
            held.st_ino == named.st_ino) {
          break;
        }
        ::close(run_sshd_);  // removed by the last one out meanwhile
        run_sshd_ = -1;
      }
    }
    testing_support::Command sshd;
    sshd.program = "/usr/sbin/sshd";
    sshd.args = {"-D", "-e", "-f", dir_.file("sshd_config")};
    sshd.cwd = dir_.path();
    sshd_.emplace(sshd, dir_.file("sshd.log"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(port_)) {
      if (sshd_->ended()) {
        sshd_.reset();
        return ::testing::AssertionFailure() << "sshd ended: " << dir_.read("sshd.log");
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return ::testing::AssertionFailure() << "sshd does not answer: " << dir_.read("sshd.log");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const passwd* user = ::getpwuid(::geteuid());
    const std::string login = user != nullptr ? user->pw_name : "root";
    for (const std::string& mount : mounts) {
      const CommandResult mounted =
          run(dir_.path(),
              {"/usr/bin/sshfs", "-o",
               "port=" + std::to_string(port_) + ",IdentityFile=" + dir_.file("client_key") +
                   ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes," +
                   kMountOptions,
               login + "@127.0.0.1:" + shared, mount});
      if (mounted.status.code != 0) {
        return ::testing::AssertionFailure() << "sshfs: " << mounted.err << dir_.read("sshd.log");
      }
      mounted_.push_back(mount);
    }
    return ::testing::AssertionSuccess();
  }

  ~LoopbackShare() {
    for (const std::string& mount : mounted_) {
      run(dir_.path(), {"/usr/bin/fusermount3", "-u", "-z", mount}, std::chrono::seconds(10));
    }
    sshd_.reset();  // ended before its folder goes
    if (run_sshd_ >= 0) {
      if (::flock(run_sshd_, LOCK_EX | LOCK_NB) == 0) ::rmdir("/run/sshd");
      ::close(run_sshd_);
    }
  }

  LoopbackShare(const LoopbackShare&) = delete;
  LoopbackShare& operator=(const LoopbackShare&) = delete;

 private:
  const TempDir& dir_;
  int port_ = -1;
  std::optional<testing_support::RunningCommand> sshd_;
  int run_sshd_ = -1;
  std::vector<std::string> mounted_;

 public:
  const std::string shared;
  const std::string mounts[2];
};

// names[i] belongs to results[i]. Each Loop is filled by a single thread and read only after that
// thread is joined, so it needs no lock.
struct Loop {
  std::vector<std::string> names;
  std::vector<CommandResult> results;
};

// `count` imports of one address each, from `mount`.
void import_loop(const TempDir& dir, const std::string& mount, const std::string& stem, int count,
                 Loop& loop) {
  for (int i = 0; i < count; ++i) {
    const std::string name = stem + std::to_string(i);
    const std::string csv = dir.file(name + ".csv");
    loop.names.push_back(name);
    // Waits for each import to end, so those of one loop never compete with each other, only with
    // the other loop and the clerk. A failure is just recorded here and judged later by the main
    // thread.
    loop.results.push_back(run(mount, {TAGSMITH_PATH, "import", csv}));
  }
}

// The environment that loads the stalling shim (and the sanitizers' leave
// for it) into a program under test.
std::vector<std::string> shim_env(const std::vector<std::string>& more) {
  std::vector<std::string> env = {"LD_PRELOAD=" + std::string(STALL_SAVE_SHIM)};
#ifdef TAGSMITH_SANITIZED
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                ":verify_asan_link_order=0");
#endif
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// An import that stops just before it renames its new add.dta into place,
// holding the lock, as a suspended machine would; resumed by the test.
class StalledImport {
 public:
  StalledImport(const TempDir& dir, const std::string& cwd, const std::string& csv,
                std::vector<std::string> wrapper = {})
      : mark_(dir.file("stalled.pid")) {
    Command c;
    if (wrapper.empty()) {
      c.program = TAGSMITH_PATH;
      c.args = {"import", csv};
    } else {
      c.program = wrapper.front();
      c.args.assign(wrapper.begin() + 1, wrapper.end());
      c.args.push_back("/usr/bin/env");
      for (const std::string& setting : shim_env({"TAGSMITH_STALL_MARK=" + mark_})) {
        c.args.push_back(setting);
      }
      c.args.insert(c.args.end(), {TAGSMITH_PATH, "import", csv});
    }
    c.cwd = cwd;
    // Through a wrapper, the shim is loaded into the program alone.
    if (wrapper.empty()) c.env = shim_env({"TAGSMITH_STALL_MARK=" + mark_});
    thread_ = std::thread([this, c] {
      result_ = testing_support::run_command(c, std::chrono::seconds(60));
      ended_ = true;
    });
  }
  ~StalledImport() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    if (thread_.joinable()) thread_.join();
  }
  StalledImport(const StalledImport&) = delete;
  StalledImport& operator=(const StalledImport&) = delete;

  // Waits until it has stopped before its rename.
  ::testing::AssertionResult stalled() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ended_) {
        thread_.join();
        return ::testing::AssertionFailure()
               << "the import ended before its rename: " << result_.status.code << " "
               << result_.out << result_.err;
      }
      std::ifstream in(mark_);
      if (in >> pid_) {
        for (int i = 0; i < 500; ++i) {
          std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
          const std::string text((std::istreambuf_iterator<char>(stat)), {});
          const auto paren = text.rfind(')');
          if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T') {
            return ::testing::AssertionSuccess();
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ::testing::AssertionFailure() << "process " << pid_ << " did not stop";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure() << "the import did not reach its rename";
  }

  const CommandResult& resume() {
    ::kill(pid_, SIGCONT);
    pid_ = -1;
    thread_.join();
    return result_;
  }

 private:
  std::string mark_;
  std::atomic<bool> ended_{false};
  pid_t pid_ = -1;
  CommandResult result_;
  std::thread thread_;
};

void write_csv(const TempDir& dir, const std::string& name) {
  dir.write(name + ".csv", "line1,line2,line3,line4,line5\n" + name + ",,,,\n");
}

// What each import reported and what the folder holds: every address a
// program said it imported is there, once.
void expect_reported_on_disk(const TempDir& dir,
                             const std::vector<std::pair<std::string, CommandResult>>& runs) {
  std::map<std::string, int> expected = {{"FIRST", 1}};
  std::set<std::string> entries;
  for (const auto& [name, r] : runs) {
    EXPECT_EQ(r.status.code, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out.rfind("Imported 1 address as entry ", 0), 0u) << name << ": " << r.out << r.err;
    EXPECT_TRUE(entries.insert(r.out).second) << "two imports told the same entry: " << r.out;
    if (r.status.code == 0) ++expected[name];
  }
  const auto records = testing_support::address_records(dir.read("shared/add.dta"));
  ASSERT_TRUE(records.has_value()) << testing_support::escaped(dir.read("shared/add.dta"));
  std::map<std::string, int> on_disk;
  for (const testing_support::Lines& record : *records) ++on_disk[record[0]];
  EXPECT_EQ(on_disk, expected);
  EXPECT_EQ(records->size(), runs.size() + 1);
  EXPECT_FALSE(dir.exists("shared/.add.dta.lockfile"));
}

struct ShareFixture {
  TempDir dir;
  LoopbackShare share{dir};
  ::testing::AssertionResult start() {
    for (const char* name : {"A", "B"}) write_csv(dir, name);
    auto started = share.start();
    dir.write("shared/add.dta", testing_support::record_bytes(named_record("FIRST")));
    return started;
  }
};

// Machine A's save stalls past the 30 s a lock may age (its time put back
// by 40 s: A's refresher is stopped with it); machine B takes the lock as
// stale and imports. A, waking, finds its lock gone before it renames:
// it writes nothing over B's file, and saves again after B's address.
TEST(NetworkShareE2E, ASaveStalledPastTheBoundLearnsItLostItsLock) {
  const std::string missing = fuse_missing();
  if (!missing.empty()) GTEST_SKIP() << "no FUSE here (" << missing << "): not run";
  ShareFixture f;
  ASSERT_TRUE(f.start());
  StalledImport a(f.dir, f.share.mounts[0], f.dir.file("A.csv"));
  ASSERT_TRUE(a.stalled());
  const std::string lockfile = f.dir.file("shared/.add.dta.lockfile");
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec then[2] = {{now.tv_sec - 40, 0}, {now.tv_sec - 40, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, lockfile.c_str(), then, 0), 0) << std::strerror(errno);
  const CommandResult b = run(f.share.mounts[1], {TAGSMITH_PATH, "import", f.dir.file("B.csv")});
  EXPECT_EQ(b.out, "Imported 1 address as entry 2.\n") << b.err;
  const CommandResult& a_result = a.resume();
  EXPECT_EQ(a_result.out, "Imported 1 address as entry 3.\n") << a_result.err;
  expect_reported_on_disk(f.dir, {{"A", a_result}, {"B", b}});
}

// Waits for `wait` while a program holds the lock, then lets it go on:
// the other, started meanwhile, waited for it and then imported.
void other_waits_then_imports(ShareFixture& f, StalledImport& a, const Command& b_command) {
  ASSERT_TRUE(a.stalled());
  CommandResult b;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration took{};
  std::thread b_thread([&] {
    b = testing_support::run_command(b_command, std::chrono::seconds(30));
    took = std::chrono::steady_clock::now() - start;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const CommandResult& a_result = a.resume();
  b_thread.join();
  EXPECT_EQ(a_result.out, "Imported 1 address as entry 2.\n") << a_result.err;
  EXPECT_EQ(b.out, "Imported 1 address as entry 3.\n") << b.err;
  EXPECT_GE(took, std::chrono::milliseconds(1400)) << "the lock was broken, not waited for";
  expect_reported_on_disk(f.dir, {{"A", a_result}, {"B", b}});
}

Command import_command(const std::string& cwd, const std::string& csv,
                       std::vector<std::string> env = {}) {
  Command c;
  c.program = TAGSMITH_PATH;
  c.args = {"import", csv};
  c.cwd = cwd;
  c.env = std::move(env);
  return c;
}

// B's clock runs 35 s ahead of A's: A's fresh lock is judged by the
// shared folder's clock, not B's, and kept.
TEST(NetworkShareE2E, AClockAheadDoesNotBreakAFreshLock) {
  const std::string missing = fuse_missing();
  if (!missing.empty()) GTEST_SKIP() << "no FUSE here (" << missing << "): not run";
  ShareFixture f;
  ASSERT_TRUE(f.start());
  StalledImport a(f.dir, f.share.mounts[0], f.dir.file("A.csv"));
  other_waits_then_imports(f, a,
                           import_command(f.share.mounts[1], f.dir.file("B.csv"),
                                          shim_env({"TAGSMITH_CLOCK_AHEAD=35"})));
}

// A is another machine of the same host name: a UTS namespace of its own,
// called as this one is, with a machine id of its own. Its fresh lock is
// kept.
TEST(NetworkShareE2E, AnotherMachineOfTheSameHostNameKeepsItsLock) {
  const std::string missing = fuse_missing();
  if (!missing.empty()) GTEST_SKIP() << "no FUSE here (" << missing << "): not run";
  if (::geteuid() != 0) GTEST_SKIP() << "namespaces need root here: not run";
  ShareFixture f;
  ASSERT_TRUE(f.start());
  f.dir.write("machine-id", "a1b2c3d4e5f60718293a4b5c6d7e8f90\n");
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  StalledImport a(f.dir, f.share.mounts[0], f.dir.file("A.csv"),
                  {"/usr/bin/unshare", "--uts", "--mount", "/bin/sh", "-c",
                   std::string("mount --bind \"$0\" /etc/machine-id && hostname \"$1\" && ") +
                       "shift && exec \"$@\"",
                   f.dir.file("machine-id"), host});
  ASSERT_TRUE(a.stalled());
  const std::string note = f.dir.read("shared/.add.dta.lockfile");
  EXPECT_EQ(note.rfind("a1b2c3d4e5f60718293a4b5c6d7e8f90", 0), 0u) << note;
  EXPECT_NE(note.find(" " + std::string(host) + " "), std::string::npos) << note;
  other_waits_then_imports(f, a, import_command(f.share.mounts[1], f.dir.file("B.csv")));
}

// One machine, the folder both on its local path and through an sshfs
// mount of it: the lock A holds through FUSE is not seen from the local
// path, so B there must not take A for gone.
TEST(NetworkShareE2E, TheLocalPathDoesNotBreakALockTakenThroughTheMount) {
  const std::string missing = fuse_missing();
  if (!missing.empty()) GTEST_SKIP() << "no FUSE here (" << missing << "): not run";
  ShareFixture f;
  ASSERT_TRUE(f.start());
  StalledImport a(f.dir, f.share.mounts[0], f.dir.file("A.csv"));
  other_waits_then_imports(f, a, import_command(f.share.shared, f.dir.file("B.csv")));
}

// Import loops from both mounts and from the local path at once: every
// address reported imported is on disk.
TEST(NetworkShareE2E, LoopsFromTwoMountsAndTheLocalPathLoseNothing) {
  const std::string missing = fuse_missing();
  if (!missing.empty()) GTEST_SKIP() << "no FUSE here (" << missing << "): not run";
  ShareFixture f;
  ASSERT_TRUE(f.start());
  constexpr int kImports = 13;
  const std::vector<std::pair<std::string, std::string>> loops = {
      {"M", f.share.mounts[0]}, {"N", f.share.mounts[1]}, {"L", f.share.shared}};
  for (const auto& [stem, where] : loops) {
    for (int i = 0; i < kImports; ++i) write_csv(f.dir, stem + std::to_string(i));
  }
  std::vector<Loop> results(loops.size());
  std::vector<std::thread> threads;
  for (std::size_t l = 0; l < loops.size(); ++l) {
    threads.emplace_back(
        [&, l] { import_loop(f.dir, loops[l].second, loops[l].first, kImports, results[l]); });
  }
  for (std::thread& t : threads) t.join();
  std::vector<std::pair<std::string, CommandResult>> runs;
  for (const Loop& loop : results) {
    for (std::size_t i = 0; i < loop.results.size(); ++i)
      runs.emplace_back(loop.names[i], loop.results[i]);
  }
  expect_reported_on_disk(f.dir, runs);
}

TEST(NetworkShareE2E, TwoMountsAsTwoMachinesLoseNothing) {
  const std::string missing = fuse_missing();
  if (!missing.empty()) GTEST_SKIP() << "no FUSE here (" << missing << "): not run";
  TempDir dir;
  // Declared after `dir` so that it is destroyed first: the folder must be unmounted before the
  // TempDir is deleted. This also holds when start() fails halfway.
  LoopbackShare share(dir);
  ASSERT_TRUE(share.start());
  // Two loops of 18, the record FIRST and three typed addresses make 40 records expected in the
  // end.
  constexpr int kImports = 18;
  for (const char* stem : {"A", "B"}) {
    for (int i = 0; i < kImports; ++i) {
      dir.write(stem + std::to_string(i) + ".csv",
                "line1,line2,line3,line4,line5\n" + (stem + std::to_string(i)) + ",,,,\n");
    }
  }
  dir.write("shared/tagsmt.cfg", "C\n");
  dir.write("shared/add.dta", testing_support::record_bytes(named_record("FIRST")));

  SessionOptions clerk_options;
  clerk_options.program = TAGSMT32_PATH;
  // The clerk shares this mount with loop B, so its saves meet one rival on the same mount and one
  // on the other.
  clerk_options.cwd = share.mounts[1];
  PtySession clerk(clerk_options);
  ASSERT_TRUE(testing_support::at_menu(clerk, std::chrono::seconds(10)));
  // The entry screen is opened before the loops start, when the file holds only FIRST; all that is
  // imported later has to be merged in by the clerk's own saves.
  clerk.type("3");
  ASSERT_TRUE(clerk.wait_text(10, 22, testing_support::kNote, std::chrono::seconds(10)));

  Loop a, b;
  std::thread loop_a([&] { import_loop(dir, share.mounts[0], "A", kImports, a); });
  std::thread loop_b([&] { import_loop(dir, share.mounts[1], "B", kImports, b); });
  // The clerk types three addresses meanwhile, each saved as it is done.
  const std::vector<std::string> typed = {"CLERK ONE", "CLERK TWO", "CLERK THREE"};
  // From here until the joins nothing may leave the test early: destroying a thread not yet joined
  // ends the whole process. So a failed step only clears this flag, which is asserted after both
  // joins.
  bool clerk_done = true;
  for (std::size_t i = 0; i < typed.size() && clerk_done; ++i) {
    const auto lines = testing_support::type_lines(clerk, named_record(typed[i]), 24, "  ");
    const auto asked = lines ? clerk.wait_screen(10, 21, "Enter another Label Y/N", 33, 21,
                                                 std::chrono::seconds(15))
                             : lines;
    EXPECT_TRUE(asked) << "address " << i;
    clerk_done = static_cast<bool>(asked);
    // "y" opens the next address after the first and second, "n" leads back to the menu after the
    // third.
    if (clerk_done) clerk.type(i + 1 < typed.size() ? "y" : "n");
  }
  loop_a.join();
  loop_b.join();
  ASSERT_TRUE(clerk_done);
  ASSERT_TRUE(testing_support::at_menu(clerk, std::chrono::seconds(10)));
  EXPECT_TRUE(testing_support::quits_cleanly(clerk));

  // Counts records by their first line, so a lost record shows as a missing name and one saved
  // twice as a 2.
  std::map<std::string, int> expected = {{"FIRST", 1}};
  for (const std::string& name : typed) ++expected[name];
  for (const Loop* loop : {&a, &b}) {
    for (std::size_t i = 0; i < loop->results.size(); ++i) {
      const CommandResult& r = loop->results[i];
      EXPECT_EQ(r.status.code, 0) << loop->names[i] << ": " << r.err;
      // rfind(text, 0) == 0 means "starts with". The entry number that follows is left open, as it
      // depends on how the three writers happened to take turns.
      EXPECT_EQ(r.out.rfind("Imported 1 address as entry ", 0), 0u) << r.out << r.err;
      ++expected[loop->names[i]];
    }
  }
  // What the folder itself holds, read beside the mounts.
  const auto records = testing_support::address_records(dir.read("shared/add.dta"));
  ASSERT_TRUE(records.has_value()) << testing_support::escaped(dir.read("shared/add.dta"));
  std::map<std::string, int> on_disk;
  for (const testing_support::Lines& record : *records) ++on_disk[record[0]];
  EXPECT_EQ(on_disk, expected);
  // Beyond the records, the saves must have cleaned up after themselves: no leftovers beside
  // add.dta and no lock file once all writers are done.
  EXPECT_EQ(testing_support::save_leftovers(share.shared), std::set<std::string>{});
  EXPECT_FALSE(dir.exists("shared/.add.dta.lockfile"));
}

}  // namespace
