#include "store/lock_holder.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>

namespace tagsmith {
namespace {

std::uint64_t pid_namespace() {
  char link[64] = {};
  const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
  if (n <= 0) return 0;
  // "pid:[4026531836]"
  std::uint64_t id = 0;
  const std::string text(link, static_cast<std::size_t>(n));
  const auto open = text.find('[');
  if (open == std::string::npos) return 0;
  std::from_chars(text.data() + open + 1, text.data() + text.size(), id);
  return id;
}

// The hex digits of a small file such as /etc/machine-id, "" without one.
std::string hex_of(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string();
  char buf[128];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  std::string hex;
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buf[i];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) hex.push_back(c);
  }
  return hex.size() >= 16 ? hex : std::string();
}

std::string read_machine() {
  std::string id = hex_of("/etc/machine-id");
  if (id.empty()) id = hex_of("/var/lib/dbus/machine-id");
  const std::string boot = hex_of("/proc/sys/kernel/random/boot_id");
  // Without both, no file can be proved to be this machine's and boot's.
  if (id.empty() || boot.empty()) return std::string();
  return id + boot;
}

// Filesystems whose OFD locks every program taking them sees: the local
// ones. FUSE, SMB and NFS keep or hand on locks per mount or per client.
bool local_filesystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return type != 0x65735546UL && type != 0xFE534D42UL && type != 0xFF534D42UL && type != 0x517BUL &&
         type != 0x6969UL;
}

// A process that ended but was not yet waited for holds nothing.
bool zombie(long pid) {
  std::string stat;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return false;
  stat.assign(buf, static_cast<std::size_t>(n));
  const auto paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() &&
         (stat[paren + 2] == 'Z' || stat[paren + 2] == 'X');
}

bool lock_free(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type == F_UNLCK;
}

constexpr std::string_view kLocal = "+local";

bool local_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool local = local_filesystem(fd);
  ::close(fd);
  return local;
}

}  // namespace

const std::string& this_machine() {
  static const std::string machine = read_machine();  // fixed for the run
  return machine;
}

LockHolder this_process() {
  return {this_machine(), false, pid_namespace(), static_cast<long>(::getpid())};
}

LockHolder this_process(const std::string& folder) {
  LockHolder maker = this_process();
  maker.local_locks = local_folder(folder);
  return maker;
}

std::string holder_text(const LockHolder& maker) {
  return maker.machine + (maker.local_locks ? std::string(kLocal) : std::string()) + "-" +
         std::to_string(maker.pid_namespace) + "-" + std::to_string(maker.pid);
}

std::optional<LockHolder> parse_maker(const std::string& text) {
  const auto last = text.rfind('-');
  if (last == std::string::npos || last == 0) return std::nullopt;
  const auto middle = text.rfind('-', last - 1);
  if (middle == std::string::npos || middle == 0) return std::nullopt;
  LockHolder maker;
  maker.machine = text.substr(0, middle);
  if (maker.machine.size() > kLocal.size() &&
      maker.machine.compare(maker.machine.size() - kLocal.size(), kLocal.size(), kLocal) == 0) {
    maker.machine.resize(maker.machine.size() - kLocal.size());
    maker.local_locks = true;
  }
  const char* ns_begin = text.data() + middle + 1;
  const char* ns_end = text.data() + last;
  const auto ns = std::from_chars(ns_begin, ns_end, maker.pid_namespace);
  const auto pid = std::from_chars(ns_end + 1, text.data() + text.size(), maker.pid);
  if (ns.ec != std::errc() || ns.ptr != ns_end || pid.ec != std::errc() ||
      pid.ptr != text.data() + text.size() || maker.pid <= 0 || maker.pid > INT_MAX) {
    return std::nullopt;
  }
  return maker;
}

bool maker_gone(const LockHolder& maker, int fd) {
  const LockHolder us = this_process();
  if (us.machine.empty() || maker.machine != us.machine || fd < 0) return false;
  // The maker's lock on the file lives exactly as long as the maker, and
  // both see it here.
  if (maker.local_locks && local_filesystem(fd)) return lock_free(fd);
  // Namespace numbers are reused, so only a process id seen from the
  // same namespace, not ours, can be looked up.
  if (maker.pid_namespace != us.pid_namespace || maker.pid_namespace == 0 || maker.pid == us.pid) {
    return false;
  }
  if (::kill(static_cast<pid_t>(maker.pid), 0) != 0) return errno == ESRCH;
  return zombie(maker.pid);
}

void mark_alive(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &lock);  // without one, only the process id tells
}

}  // namespace tagsmith
