/*
 * Typed text passes through a length-prefixed local buffer and reaches the caller's field only on
 * success, where 39 characters, newline and NUL need 41 bytes.
 */
#include "screens/entry_line.hpp"

#include <cstring>

#include "console/conio.hpp"
#include "store/address_record.hpp"

namespace tagsmith {

bool read_entry_line(char* line) {
  char buf[kFieldSize + 1];  // limit, length, 39 characters and a NUL
  buf[0] = 40;
  const char* text = conio::cgets_entry(buf);
  if (text == nullptr) return false;
  const auto length = static_cast<unsigned char>(buf[1]);
  std::memcpy(line, text, length);
  line[length] = '\n';
  line[length + 1] = '\0';
  return true;
}

}  // namespace tagsmith
