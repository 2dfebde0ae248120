/*
 * Judges a number by its text before CLI11 converts it: each check returns the reason for a
 * refusal or nullopt, and the validators hand that reason on.
 */
#include "companion/numbers.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <system_error>

#include "text/decimal.hpp"

namespace tagsmith::cli {
namespace {

std::string not_plain(std::string_view text, const char* what) {
  return "\"" + std::string(text) + "\" is not " + what +
         " written in decimal digits alone (no leading zero, sign, exponent or hex)";
}

}  // namespace

std::optional<std::string> whole_number_problem(std::string_view text, long max) {
  if (!text::plain_digits(text)) return not_plain(text, "a whole number");
  long value = 0;
  // A number too long for a long sets ec and gets the same message as one above max: with the
  // default limit, 2147483647 passes and 2147483648 does not.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) {
    return std::string(text) + " is too large (at most " + std::to_string(max) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> decimal_number_problem(std::string_view text, bool signed_) {
  if (!text::plain_decimal(text, signed_)) return not_plain(text, "a number");
  return std::nullopt;
}

CLI::Validator whole_number(long max) {
  // CLI11 takes an empty string as passed, hence value_or("").
  return CLI::Validator(
      [max](std::string& text) { return whole_number_problem(text, max).value_or(""); }, "");
}

CLI::Validator decimal_number(bool signed_) {
  return CLI::Validator(
      [signed_](std::string& text) { return decimal_number_problem(text, signed_).value_or(""); },
      "");
}

}  // namespace tagsmith::cli
