#pragma once
// Reading the rest of an open file, a read cut short by a signal taken up
// again.
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace tagsmith {

// Why a file could not be read to its end.
struct ReadFailure {
  int error = 0;  // the errno of the read that failed; 0: longer than allowed
};

// The rest of the file, refused once it holds more than `limit` bytes.
tl::expected<std::string, ReadFailure> read_all(
    int fd, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Each piece of the rest of the file handed to `take` as it comes, for a
// file too large to hold; `chunk` bytes at the most a piece.
tl::expected<void, ReadFailure> read_pieces(int fd, std::size_t chunk,
                                            const std::function<void(std::string_view)>& take);

}  // namespace tagsmith
