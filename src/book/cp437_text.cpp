/*
 * Turns the text of an address line from UTF-8 into code page 437 bytes and back, one character to
 * one byte. Both line conversions stop at the first thing they cannot take and put a half-sentence
 * in `problem`, for the caller to set after words of its own, so `problem` is to be tested before
 * `bytes` is used. display_text is for output only and refuses nothing.
 */
#include "book/cp437_text.hpp"

#include <cstdio>

#include "text/cp437.hpp"

namespace tagsmith::book {
namespace {

// Leaves out 0x00 to 0x1F, 0x7F and 0xFF; the rest of the upper half are printable code page 437
// characters.
bool storable(std::uint8_t byte) {
  return (byte >= 0x20 && byte < 0x7F) || (byte >= 0x80 && byte < 0xFF);
}

// The next character of UTF-8 text, or nothing for a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> next_char(std::string_view s, std::size_t& pos) {
  // `pos` must be inside `s`; it moves only when a whole character was read.
  const auto lead = static_cast<unsigned char>(s[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t extra = 0;
  char32_t ch = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, ch = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, ch = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, ch = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // The last byte wanted is at pos + extra: for E2 82 at the end of the text, pos + 2 equals the
  // size, so it is refused before the loop reads past it.
  if (pos + extra >= s.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(s[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (next & 0x3F);
  }
  // `least` catches overlong forms: C0 80 decodes to 0, below 0x80.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  pos += extra + 1;
  return ch;
}

std::string code_of(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

bool is_control(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

}  // namespace

std::optional<std::uint8_t> cp437_byte(char32_t ch) {
  const int byte = conio::cp437_from_unicode(ch);
  if (byte < 0) return std::nullopt;
  return static_cast<std::uint8_t>(byte);
}

LineText line_from_utf8(std::string_view utf8) {
  LineText result;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto ch = next_char(utf8, pos);
    if (!ch) {
      result.problem = "is not valid UTF-8 text";
      return result;
    }
    if (*ch == '\n' || *ch == '\r') {
      result.problem = "holds a line break";
      return result;
    }
    if (is_control(*ch)) {
      result.problem = "holds the control character " + code_of(*ch);
      return result;
    }
    const auto byte = cp437_byte(*ch);
    if (!byte) {
      result.problem = "holds the character " + code_of(*ch) + ", which code page 437 has not got";
      return result;
    }
    result.bytes.push_back(static_cast<char>(*byte));
  }
  // One byte was stored for each character, so this counts characters, not UTF-8 bytes.
  if (result.bytes.size() > kMaxLineText) {
    result.problem = "is " + std::to_string(result.bytes.size()) +
                     " characters long; a line holds at most " + std::to_string(kMaxLineText);
  }
  return result;
}

LineText utf8_from_line(std::string_view bytes) {
  LineText result;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!storable(byte)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(byte));
      result.problem = std::string("holds the byte ") + buf + ", which a typed line cannot hold";
      return result;
    }
    conio::append_utf8(result.bytes, conio::cp437_glyph(byte));
  }
  return result;
}

std::string display_text(std::string_view bytes, bool utf8) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (utf8) {
      conio::append_utf8(out, conio::cp437_glyph(byte));
    } else {
      // One ASCII character for each byte, so the length is kept.
      out.push_back(conio::cp437_ascii(byte));
    }
  }
  return out;
}

}  // namespace tagsmith::book
