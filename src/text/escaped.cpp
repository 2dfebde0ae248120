/*
 * Rewrites text character by character for display, copying what is harmless and spelling out the
 * rest. A stream calls unfinished_tail first, to hold back a character split between two reads.
 */
#include "text/escaped.hpp"

#include <utf8proc.h>

#include <cstdio>

#include "text/utf8.hpp"

namespace tagsmith::text {
namespace {

bool hidden(char32_t ch) {
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(ch));
  return category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

}  // namespace

std::string escaped(std::string_view utf8, bool keep_newlines) {
  std::string out;
  char code[16];
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Decoding moves a copy, so i still marks where the character began.
    std::size_t at = i;
    const auto ch = decode_utf8(utf8, at);
    if (!ch || byte < 0x20 || byte == 0x7F) {
      if (byte == '\n' && keep_newlines) {
        out.push_back('\n');
      } else {
        std::snprintf(code, sizeof code, "\\x%02x", byte);
        out += code;
      }
      // One byte only, even in a broken sequence: reading resumes at the next byte, and a valid
      // character there is kept.
      ++i;
      continue;
    }
    if (*ch >= 0x80 && *ch <= 0x9F) {
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(*ch));
      out += code;
    } else if (hidden(*ch)) {
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(*ch));
      out += code;
    } else {
      out.append(utf8.substr(i, at - i));
    }
    i = at;
  }
  return out;
}

std::size_t unfinished_tail(std::string_view utf8) {
  // A lead byte in the last three, with fewer bytes after it than it needs.
  for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
    const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t needs = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // With C3 last, two bytes are needed and one is there, so 1 is held back; C3 A9 is complete
    // and gives 0.
    return needs > back ? back : 0;
  }
  return 0;
}

}  // namespace tagsmith::text
