#pragma once
// Reading UTF-8 one character at a time (utf8proc's strict reading:
// overlong forms, surrogates and values past U+10FFFF are no characters).
#include <cstddef>
#include <optional>
#include <string_view>

namespace tagsmith::text {

// A character of more than one byte (decode_utf8's slow road).
std::optional<char32_t> decode_utf8_sequence(std::string_view text, std::size_t& pos);

// The character at `pos`, with `pos` moved past it; nothing, and `pos`
// left as it was, where no valid sequence starts there. Inline: most text
// is ASCII, read a byte at a time on every line of a batch.
inline std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
    return static_cast<unsigned char>(text[pos++]);
  }
  return decode_utf8_sequence(text, pos);
}

// Every byte below 0x80: the text is its own composed form, one byte a character.
inline bool is_ascii(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Bytes of the character text starts with; 0 where none starts.
std::size_t utf8_length(std::string_view text);

}  // namespace tagsmith::text
