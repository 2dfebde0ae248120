/*
 * Checks, composes and counts UTF-8 text, with utf8proc doing the normalization and decode_utf8
 * walking the characters. The functions share no state, and ASCII text takes a short way round the
 * normalization.
 */
#include "unicode/unicode_text.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "text/utf8.hpp"

namespace tagsmith::book {

std::optional<std::size_t> invalid_utf8_at(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!text::decode_utf8(text, pos)) return pos;
  }
  return std::nullopt;
}

std::string nfc(std::string_view text) {
  // Plain ASCII is its own composed form; most addresses are.
  if (text::is_ascii(text)) return std::string(text);
  utf8proc_uint8_t* made = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &made,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // utf8proc_map allocates the result with malloc, so it is released with free, on the failure
  // path as well.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(made, &std::free);
  // Text that cannot be normalized, such as bad UTF-8, comes back unchanged.
  if (n < 0) return std::string(text);
  return std::string(reinterpret_cast<const char*>(made), static_cast<std::size_t>(n));
}

void compose(std::string& text) {
  if (!text::is_ascii(text)) text = nfc(text);
}

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted: é as C3 A9 is 1, while e with a
  // combining accent is 2.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const auto ch = text::decode_utf8(text, pos)) {
      out.push_back(*ch);
    } else {
      // One byte is skipped so that the loop moves past a bad sequence.
      ++pos;
    }
  }
  return out;
}

}  // namespace tagsmith::book
