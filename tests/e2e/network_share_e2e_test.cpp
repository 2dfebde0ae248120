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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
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
    // The one key sshd will accept is the client key just made, whose private half sshfs is given
    // below as IdentityFile.
    dir_.write("authorized_keys", dir_.read("client_key.pub"));
    port_ = free_port();
    if (port_ < 0) return ::testing::AssertionFailure() << "no free port on 127.0.0.1";
    // StrictModes is off because sshd would otherwise judge the owner and mode of the key file and
    // of the folders above it, which a temporary folder may not satisfy. internal-sftp needs no
    // separate server program, and root may log in by key, as the test may run as root.
    dir_.write("sshd_config", "Port " + std::to_string(port_) +
                                  "\nListenAddress 127.0.0.1\nHostKey " + dir_.file("host_key") +
                                  "\nAuthorizedKeysFile " + dir_.file("authorized_keys") +
                                  "\nPidFile " + dir_.file("sshd.pid") +
                                  "\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\n"
                                  "PermitRootLogin prohibit-password\n"
                                  "Subsystem sftp internal-sftp\nLogLevel ERROR\n");
    // sshd started by root wants its privilege separation folder.
    struct stat st {};
    if (::geteuid() == 0 && ::stat("/run/sshd", &st) != 0) {
      if (::mkdir("/run/sshd", 0755) != 0) {
        return ::testing::AssertionFailure() << "mkdir /run/sshd: " << std::strerror(errno);
      }
      // Remembered so that the destructor removes /run/sshd only if this run made it, never one
      // that was there before.
      made_run_sshd_ = true;
    }
    testing_support::Command sshd;
    sshd.program = "/usr/sbin/sshd";
    // -D keeps sshd in the foreground, so the process held in sshd_ is the server itself and
    // ended() can notice that it gave up. -e sends its messages to standard error instead of the
    // system log.
    sshd.args = {"-D", "-e", "-f", dir_.file("sshd_config")};
    sshd.cwd = dir_.path();
    sshd_.emplace(sshd, dir_.file("sshd.log"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Tries every 20 ms for up to 10 seconds. The check for an ended sshd comes first, so a bad
    // configuration fails at once with its log instead of using up the whole wait.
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
    // Logs in as the user running the test, since an sshd not started by root cannot switch to
    // another one.
    const passwd* user = ::getpwuid(::geteuid());
    const std::string login = user != nullptr ? user->pw_name : "root";
    // The host key is new in each run, so it is neither checked nor written to the user's
    // known_hosts. BatchMode makes a refused key an error instead of a password prompt that nobody
    // would answer.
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
      // Only mounts that succeeded are listed, so when the second one fails the destructor still
      // undoes the first and leaves the other path alone.
      mounted_.push_back(mount);
    }
    return ::testing::AssertionSuccess();
  }

  // The mounts go while sshd still serves them; with the server gone first, work on them could
  // hang. -z detaches a mount even if something still has a file open there.
  ~LoopbackShare() {
    for (const std::string& mount : mounted_) {
      run(dir_.path(), {"/usr/bin/fusermount3", "-u", "-z", mount}, std::chrono::seconds(10));
    }
    sshd_.reset();  // ended before its folder goes
    if (made_run_sshd_) ::rmdir("/run/sshd");
  }

  LoopbackShare(const LoopbackShare&) = delete;
  LoopbackShare& operator=(const LoopbackShare&) = delete;

 private:
  const TempDir& dir_;
  int port_ = -1;
  std::optional<testing_support::RunningCommand> sshd_;
  bool made_run_sshd_ = false;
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
