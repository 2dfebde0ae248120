#pragma once
// Reading UTF-8 one character at a time (utf8proc's strict reading:
// overlong forms, surrogates and values past U+10FFFF are no characters).
#include <cstddef>
#include <optional>
#include <string_view>

namespace tagsmith::text {

// The character at `pos`, with `pos` moved past it; nothing, and `pos`
// left as it was, where no valid sequence starts there.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// Bytes of the character text starts with; 0 where none starts.
std::size_t utf8_length(std::string_view text);

}  // namespace tagsmith::text
