#include "platform/read_all.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tagsmith {
namespace {

// Reads until the end or until `take` says no more.
tl::expected<void, ReadFailure> read_until(int fd, std::size_t chunk,
                                           const std::function<bool(std::string_view)>& take) {
  std::vector<char> buf(chunk);
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return tl::unexpected(ReadFailure{errno});
    if (n == 0) return {};
    if (!take(std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
      return tl::unexpected(ReadFailure{0});
    }
  }
}

}  // namespace

tl::expected<std::string, ReadFailure> read_all(int fd, std::size_t limit) {
  std::string bytes;
  const auto read = read_until(fd, 65536, [&](std::string_view piece) {
    bytes.append(piece);
    // A file that grows while it is read is bounded all the same.
    return bytes.size() <= limit;
  });
  if (!read) return tl::unexpected(read.error());
  return bytes;
}

tl::expected<void, ReadFailure> read_pieces(int fd, std::size_t chunk,
                                            const std::function<void(std::string_view)>& take) {
  return read_until(fd, chunk, [&](std::string_view piece) {
    take(piece);
    return true;
  });
}

}  // namespace tagsmith
