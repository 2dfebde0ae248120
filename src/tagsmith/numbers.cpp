/*
 * Checks that a number is spelled in plain decimal and gives the complaint when it is not. The two
 * validators wrap the checks for CLI11, to which an empty string means that the text passed.
 */
#include "tagsmith/numbers.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <system_error>

namespace tagsmith::cli {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits, without a leading zero unless the zero stands alone.
bool plain_digits(std::string_view digits) {
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (!is_digit(c)) return false;
  }
  // "0" and "10" pass, "010" does not.
  return digits.size() == 1 || digits.front() != '0';
}

std::string not_plain(std::string_view text, const char* what) {
  return "\"" + std::string(text) + "\" is not " + what +
         " written in decimal digits alone (no leading zero, sign, exponent or hex)";
}

}  // namespace

std::optional<std::string> whole_number_problem(std::string_view text, long max) {
  if (!plain_digits(text)) return not_plain(text, "a whole number");
  // Only digits are left by now, so from_chars can fail only by overflow, which gets the same
  // message as a value above max.
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) {
    return std::string(text) + " is too large (at most " + std::to_string(max) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> decimal_number_problem(std::string_view text, bool signed_) {
  std::string_view rest = text;
  // One minus at most is taken off: "--5" leaves "-5", which is refused.
  if (signed_ && !rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  const std::size_t point = rest.find('.');
  // "0.50" splits into "0" and "50". ".5" fails on its empty whole part, "5." on its empty
  // fraction, and "1.2.3" on the second point. Without a point substr takes all of the rest.
  const std::string_view whole = rest.substr(0, point);
  bool plain = plain_digits(whole);
  if (plain && point != std::string_view::npos) {
    const std::string_view fraction = rest.substr(point + 1);
    plain = !fraction.empty();
    for (const char c : fraction) plain = plain && is_digit(c);
  }
  if (!plain) return not_plain(text, "a number");
  return std::nullopt;
}

CLI::Validator whole_number(long max) {
  return CLI::Validator(
      [max](std::string& text) { return whole_number_problem(text, max).value_or(""); }, "");
}

CLI::Validator decimal_number(bool signed_) {
  return CLI::Validator(
      [signed_](std::string& text) { return decimal_number_problem(text, signed_).value_or(""); },
      "");
}

}  // namespace tagsmith::cli
