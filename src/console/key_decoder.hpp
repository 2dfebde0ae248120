#pragma once
#include <cstdint>

namespace conio {

// Key bytes for one read of the terminal: none (a key we do not take), one
// character byte, or 0 and a scan code.
struct KeyBytes {
  std::uint8_t bytes[2] = {0, 0};
  int count = 0;
};

// Turns what curses read into key bytes. `is_key_code` is true when `value`
// is a curses KEY_ code rather than a character; `utf8` tells whether the
// terminal's characters are Unicode (else only ASCII is taken).
KeyBytes decode_key(bool is_key_code, std::uint32_t value, bool utf8);

}  // namespace conio
