/*
 * Supplies the parts from which names beside a data file are built. Paths are split as text,
 * without a look at the disk, while the random part and the host name come from the system. No
 * function here reports failure: each falls back to a usable string.
 */
#include "store/paths.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace tagsmith {

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/name" the text before the slash is empty, so the root is returned by name.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string random_name_part() {
  std::uint8_t bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof bytes) {
    // No random source: the clock still differs between runs and machines.
    auto t =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Starts at got, so bytes the kernel did deliver are kept. Each step takes the top byte of t,
    // because the low bits of such a generator repeat after short cycles.
    for (std::size_t i = got; i < sizeof bytes;
         ++i, t = t * 6364136223846793005ULL + 1442695040888963407ULL)
      bytes[i] = static_cast<std::uint8_t>(t >> 56);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string host_name() {
  char buf[256] = {};
  // The last byte of buf stays zero, since a name cut to fit may come back without a terminator.
  if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return "localhost";
  std::string name;
  // At most 64 characters are kept, and "lab-3" becomes "lab_3", which leaves '-' to separate the
  // fields of maker_text.
  for (const char* c = buf; *c != '\0' && name.size() < 64; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '.' || *c == '_';
    name.push_back(plain ? *c : '_');
  }
  return name;
}

}  // namespace tagsmith
