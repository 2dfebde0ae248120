#pragma once
#include <cstddef>
#include <cstdint>

namespace tagsmith {

// Reads a data file a line piece at a time, in DOS text or binary mode.
// Only regular files are read: anything else reads as missing, so a FIFO
// cannot block the program and a directory reads as empty.
class LineReader {
 public:
  enum class Mode { text, binary };
  LineReader(const char* name, Mode mode);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool opened() const { return fd_ >= 0; }
  // The next byte of data, or -1 at the end of the data.
  int next_byte();
  struct Piece {
    std::size_t consumed = 0;  // bytes of data taken; 0 at the end of the data
    std::size_t length = 0;    // characters stored in `out`
  };
  // Up to `max` bytes of data, up to and including the next newline, NUL
  // terminated into `out` (max + 1 bytes). A NUL byte, which a C string
  // cannot hold, counts toward `max` but is not stored, so a file of NULs
  // (a sparse hole) is read no further than one of text.
  Piece read_piece(char* out, std::size_t max);
  // True once data was dropped that a rewrite would not carry: a NUL, a CR
  // not before an LF, or anything after a Ctrl-Z (text mode).
  bool dropped() const { return dropped_; }

 private:
  int raw_byte();
  int fd_ = -1;
  Mode mode_;
  bool ended_ = false;
  bool dropped_ = false;
  std::uint8_t buf_[4096] = {};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace tagsmith
