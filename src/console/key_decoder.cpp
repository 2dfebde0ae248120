#include "console/key_decoder.hpp"

#include <curses.h>

#include "console/cp437.hpp"
#include "console/extra_keys.hpp"
#include "console/keys.hpp"

namespace conio {
namespace {

KeyBytes one(std::uint8_t byte) {
  KeyBytes k;
  k.bytes[0] = byte;
  k.count = 1;
  return k;
}

KeyBytes two(std::uint8_t code) {
  KeyBytes k;
  k.bytes[1] = code;
  k.count = 2;
  return k;
}

int scan_code_for(std::uint32_t key) {
  switch (key) {
    case KEY_UP: return scan::kUp;
    case KEY_DOWN: return scan::kDown;
    case KEY_LEFT: return scan::kLeft;
    case KEY_RIGHT: return scan::kRight;
    case KEY_HOME: return scan::kHome;
    case KEY_END: return scan::kEnd;
    case KEY_PPAGE: return scan::kPageUp;
    case KEY_NPAGE: return scan::kPageDown;
    case KEY_IC: return scan::kInsert;
    case KEY_DC: return scan::kDelete;
    case KEY_F(11): return scan::kF11;
    case KEY_F(12): return scan::kF12;
    default: break;
  }
  if (key >= static_cast<std::uint32_t>(KEY_F(1)) && key <= static_cast<std::uint32_t>(KEY_F(10))) {
    return scan::kF1 + static_cast<int>(key - static_cast<std::uint32_t>(KEY_F(1)));
  }
  return -1;
}

}  // namespace

KeyBytes decode_key(bool is_key_code, std::uint32_t value, bool utf8) {
  if (is_key_code) {
    if (value == KEY_BACKSPACE) return one('\b');
    if (value == KEY_ENTER) return one('\r');
    if (const int character = keypad_character(value); character >= 0) {
      return one(static_cast<std::uint8_t>(character));
    }
    const int code = scan_code_for(value);
    if (code < 0) return {};
    return two(static_cast<std::uint8_t>(code));
  }
  // A NUL (Ctrl-@) would read as the first byte of a key without a
  // character, and the next key would be taken for its scan code.
  if (value == 0) return {};
  if (value == 0x7F) return one('\b');  // the Backspace key of most terminals
  if (value < 0x80) return one(static_cast<std::uint8_t>(value));
  if (!utf8) return {};
  const int byte = cp437_from_unicode(static_cast<char32_t>(value));
  if (byte < 0) return {};
  return one(static_cast<std::uint8_t>(byte));
}

}  // namespace conio
