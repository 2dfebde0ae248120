#include "store/line_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tagsmith {

LineReader::LineReader(const char* name, Mode mode) : mode_(mode) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

int LineReader::next_byte() {
  for (;;) {
    if (ended_ || fd_ < 0) return -1;
    if (pos_ == len_) {
      const ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        return -1;
      }
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
    const std::uint8_t byte = buf_[pos_++];
    if (mode_ == Mode::text) {
      if (byte == '\r') continue;
      if (byte == 0x1A) {
        ended_ = true;
        return -1;
      }
    }
    return byte;
  }
}

LineReader::Piece LineReader::read_piece(char* out, std::size_t max) {
  Piece piece;
  while (piece.consumed < max) {
    const int byte = next_byte();
    if (byte < 0) break;
    ++piece.consumed;
    if (byte == 0) continue;
    out[piece.length++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  out[piece.length] = '\0';
  return piece;
}

}  // namespace tagsmith
