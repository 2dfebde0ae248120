// Reading an open file to its end: the bytes, the limit, a failed read.
#include "platform/read_all.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace {

using tagsmith::read_all;
using tagsmith::read_pieces;

// A pipe holding `bytes`, its write end closed: the reader sees them and
// then the end.
class Pipe {
 public:
  explicit Pipe(const std::string& bytes) {
    // EXPECT, since gtest's ASSERT macros return from the function and cannot stand in a
    // constructor.
    EXPECT_EQ(::pipe(fds_), 0);
    // Nobody reads yet, so the bytes must fit the pipe's buffer or this write blocks for good. The
    // largest use here is 40,015 bytes, under Linux's usual 65,536.
    EXPECT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds_[1]);
  }
  ~Pipe() { ::close(fds_[0]); }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST(ReadAll, GivesEveryByteUpToTheEnd) {
  const std::string bytes = std::string("line 1\n\0line 2\n", 15) + std::string(40000, 'x');
  const Pipe pipe(bytes);
  const auto read = read_all(pipe.fd());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, bytes);
}

TEST(ReadAll, TakesTheLimitAndRefusesOneByteMore) {
  {
    const Pipe pipe(std::string(512, 'n'));
    const auto read = read_all(pipe.fd(), 512);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 512U);
  }
  const Pipe pipe(std::string(513, 'n'));
  const auto read = read_all(pipe.fd(), 512);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().error, 0);  // too long, not a failed read
}

TEST(ReadAll, GivesTheErrorOfAFailedRead) {
  // A directory can be opened for reading, but read() on it fails with EISDIR, which gives a
  // failing read without special files.
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto read = read_all(fd);
  ::close(fd);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().error, EISDIR);
}

TEST(ReadPieces, HandsOverEveryByteInPiecesNoLargerThanAsked) {
  const std::string bytes(10000, 'p');
  const Pipe pipe(bytes);
  std::string got;
  std::size_t largest = 0;
  // With 4096 as the limit, 10,000 bytes need at least three calls, so the pieces must also arrive
  // in order for got to match.
  const auto read = read_pieces(pipe.fd(), 4096, [&](std::string_view piece) {
    largest = std::max(largest, piece.size());
    got.append(piece);
  });
  ASSERT_TRUE(read);
  EXPECT_EQ(got, bytes);
  EXPECT_LE(largest, 4096U);
}

}  // namespace
