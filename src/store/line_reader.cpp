/*
 * Serves a file as bytes, then as line pieces, in three layers: raw_byte refills buf_ from the
 * descriptor, next_byte applies the text-mode rules on top, and read_piece gathers the result into
 * a C string. Once ended_ is set, next_byte returns -1 without reading again. dropped_ is never
 * reset, so it speaks for the data read so far.
 */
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

int LineReader::raw_byte() {
  for (;;) {
    if (fd_ < 0) return -1;
    if (pos_ < len_) return buf_[pos_++];
    const ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
  }
}

int LineReader::next_byte() {
  for (;;) {
    if (ended_) return -1;
    const int byte = raw_byte();
    if (byte < 0) {
      ended_ = true;
      return -1;
    }
    if (mode_ == Mode::text) {
      // The byte after the CR is only peeked at. If the CR was the last one buffered, raw_byte
      // refills and the step back puts pos_ at 0, so that byte is still delivered next.
      if (byte == '\r') {
        // Only the CR of a CR LF is a line end; a lone one is lost data.
        if (pos_ == len_ && raw_byte() >= 0) --pos_;
        if (pos_ == len_ || buf_[pos_] != '\n') dropped_ = true;
        continue;
      }
      if (byte == 0x1A) {
        ended_ = true;
        if (raw_byte() >= 0) dropped_ = true;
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
    // With max 3, the bytes 'a', NUL, 'b' give consumed 3 and length 2; a piece of NULs alone has
    // length 0 but is not the end.
    if (byte == 0) {
      dropped_ = true;
      continue;
    }
    out[piece.length++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  out[piece.length] = '\0';
  return piece;
}

}  // namespace tagsmith
