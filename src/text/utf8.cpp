/*
 * Decodes through utf8proc and reports failure without moving the position, so the caller decides
 * how to go on.
 */
#include "text/utf8.hpp"

#include <utf8proc.h>

namespace tagsmith::text {

std::optional<char32_t> decode_utf8_sequence(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  utf8proc_int32_t ch = 0;
  const utf8proc_ssize_t n =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + pos,
                       static_cast<utf8proc_ssize_t>(text.size() - pos), &ch);
  // An error comes back as a negative count, which must not reach pos.
  if (n <= 0) return std::nullopt;
  pos += static_cast<std::size_t>(n);
  return static_cast<char32_t>(ch);
}

std::size_t utf8_length(std::string_view text) {
  std::size_t pos = 0;
  return decode_utf8(text, pos) ? pos : 0;
}

}  // namespace tagsmith::text
