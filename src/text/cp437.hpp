#pragma once
#include <cstdint>
#include <string>

namespace conio {

// The glyph code page 437 shows for a byte; NUL and 0xFF show as a blank.
char32_t cp437_glyph(std::uint8_t byte);

// A plain ASCII stand-in for a glyph, for terminals that cannot show Unicode.
char cp437_ascii(std::uint8_t byte);

// The code page 437 byte for a typed character, or -1 when the page lacks it.
// Only printable characters map: 0x20-0x7E and 0x80-0xFF (0xFF is the
// no-break space, U+00A0).
int cp437_from_unicode(char32_t ch);

// Appends the UTF-8 form of a character.
void append_utf8(std::string& out, char32_t ch);

}  // namespace conio
