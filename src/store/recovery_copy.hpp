#pragma once
// The copy that a rewrite in place keeps beside the file while it runs. It
// names the file it belongs to (its name, device and inode), the contents
// the file held before (size and hash) and the contents it completes, so
// that a later program applies it only to that file in that state.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

struct RecoveryCopy {
  std::string file;  // the base name of the file it completes
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t from_size = 0;
  std::uint64_t from_hash = 0;
  std::string bytes;  // what the file is to hold
};

// The copy's bytes for rewriting the file `name` (described by `st`, now
// holding `from`) to hold `to`.
std::string recovery_copy_bytes(const std::string& name, const struct stat& st,
                                std::string_view from, std::string_view to);

// The copy these bytes are, or nothing when they are not one whole.
std::optional<RecoveryCopy> parse_recovery_copy(std::string_view bytes);

// FNV-1a, 64 bits.
std::uint64_t content_hash(std::string_view bytes);

}  // namespace tagsmith
