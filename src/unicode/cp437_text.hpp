#pragma once
// Address lines between the UTF-8 of the outside world and the code page
// 437 bytes the data files hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith::book {

// The most a typed line holds, so the most any line of ours may hold.
inline constexpr std::size_t kMaxLineText = 39;

// The code page 437 byte for a character, when it is one a typed line may
// hold (0x20-0x7E, 0x80-0xFE).
std::optional<std::uint8_t> cp437_byte(char32_t ch);

// A line of UTF-8 text as the bytes a field holds (without its newline), or
// why it cannot be one.
struct LineText {
  std::string bytes;
  std::optional<std::string> problem;
  bool replaced = false;  // characters were transliterated
};
LineText line_from_utf8(std::string_view utf8);
// The same for a cell of a file, a character the code page lacks told by
// its name. With `transliterate` such a character is replaced by its
// nearest plain letters (Ø by O, Ł by L); those it has stay (ß, é).
LineText line_from_cell(std::string_view utf8, bool transliterate);

// A cell's line drawn on a picture: checked as a typed line is, its length
// in characters, any script taken; `bytes` is code page 437 with '?' for
// each character the code page lacks.
LineText picture_line(std::string_view utf8);

// Why a cell's line cannot be drawn as text of any length (a control
// character, a line break, bad UTF-8); none when it can.
std::optional<std::string> drawn_line_problem(std::string_view utf8);

// The character's name as Unicode gives it ("LATIN CAPITAL LETTER O WITH
// STROKE"), empty when it has none.
std::string character_name(char32_t ch);

// The UTF-8 of a field's text (without its newline); empty `problem` on
// success. Bytes a typed line could not hold (control bytes) have no place
// in a CSV cell and are refused; 0xFF is the no-break space.
LineText utf8_from_line(std::string_view bytes);

// Every byte as the glyph the screen shows for it, for listing: never a raw
// control byte. ASCII stand-ins when the terminal is not UTF-8.
std::string display_text(std::string_view bytes, bool utf8);

}  // namespace tagsmith::book
