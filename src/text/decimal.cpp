/*
 * Checks numbers character by character, without converting them, and writes sizes in their
 * shortest form.
 */
#include "text/decimal.hpp"

#include <cstdio>

namespace tagsmith::text {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool plain_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  // "0" passes, "010" does not.
  return text.size() == 1 || text.front() != '0';
}

bool plain_decimal(std::string_view text, bool signed_) {
  // A lone "-" leaves nothing, which plain_digits refuses.
  if (signed_ && !text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (!plain_digits(text.substr(0, point))) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(point + 1);
  if (fraction.empty()) return false;
  for (const char c : fraction) {
    if (!is_digit(c)) return false;
  }
  return true;
}

std::string short_decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // Zeros go first, then the point: "2.50" becomes "2.5", and "100.00" stops at "100" because the
  // point shields the whole part.
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace tagsmith::text
