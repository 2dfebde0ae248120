#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

// Replaces the file `name` with `bytes` atomically: a temporary file in the
// same directory, written, flushed and renamed over the old one, whose
// permissions it keeps. A symbolic link keeps pointing where it did; the
// file it names is replaced. On failure the old file is untouched and the
// reason comes back ("write: No space left on device").
std::optional<std::string> replace_file(const std::string& name, std::string_view bytes);

}  // namespace tagsmith
