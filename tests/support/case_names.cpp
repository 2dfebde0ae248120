/*
 * Turns test parameters into names made of letters, digits and underscores, one function for each
 * kind of value.
 */
#include "support/case_names.hpp"

#include <cstdio>

namespace testing_support {

std::string case_name(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    // Without the cast a byte from 0x80 up could be negative as a char, and %02X would print it as
    // FFFFFF.. instead of two digits.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= 'a' && byte <= 'z');
    if (plain) {
      name += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "_%02X", byte);
      name += hex;
    }
  }
  return name.substr(0, 60);
}

std::string byte_name(std::uint8_t byte) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "x%02X", byte);
  return hex;
}

std::string number_name(int number) {
  return number < 0 ? "Minus" + std::to_string(-number) : std::to_string(number);
}

}  // namespace testing_support
