/*
 * Reads lengths, sizes and offsets written with a unit into points, and writes points back as
 * text. Each parser trims the text, takes the unit off its end, reads what is left as a plain
 * number and multiplies by the unit's points. Sizes and offsets share parse_pair() and differ only
 * in separator and wording. A failure comes back as a message quoting the text.
 */
#include "stock/length.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "text/decimal.hpp"

namespace tagsmith::stock {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<double> unit_points(std::string_view unit) {
  // Units match in lower case only. unit_suffix() takes capitals too, so "5MM" is told as an
  // unknown unit, not a missing one.
  if (unit == "in") return kPointsPerInch;
  if (unit == "mm") return kPointsPerMm;
  if (unit == "pt") return 1.0;
  return std::nullopt;
}

// The unit letters at the end of text, if any ("12.5mm" -> "mm").
std::string_view unit_suffix(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && ((text[n - 1] >= 'a' && text[n - 1] <= 'z') ||
                   (text[n - 1] >= 'A' && text[n - 1] <= 'Z'))) {
    --n;
  }
  return text.substr(n);
}

std::optional<double> parse_number(std::string_view text) {
  // Trimming again allows a space before the unit, as in "12.5 mm", where "12.5 " is what remains.
  text = trim(text);
  // Plain decimal, as on the command line: not "1e1", "010", "+1" or "0x1p4".
  if (!text::plain_decimal(text, true)) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text, and one too large for a double is refused.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Two numbers split at `separator`, sharing the unit written after the
// second (or after each, if both carry the same one).
Parsed<Size> parse_pair(std::string_view text, char separator, std::string_view what) {
  const std::string_view whole = trim(text);
  // The separator must occur exactly once, so "4x6x2in" is refused.
  const std::size_t split = whole.find(separator);
  if (split == std::string_view::npos ||
      whole.find(separator, split + 1) != std::string_view::npos) {
    return {std::nullopt, quoted(whole) + " is not " + std::string(what)};
  }
  std::string_view first = trim(whole.substr(0, split));
  std::string_view second = trim(whole.substr(split + 1));
  // The second number's unit serves both: "4x6in" splits into "4" and "6in" and gives 288 by 432
  // points.
  const std::string_view unit = unit_suffix(second);
  if (unit.empty()) {
    return {std::nullopt, quoted(whole) + " has no unit (in, mm or pt)"};
  }
  const auto scale = unit_points(unit);
  if (!scale) return {std::nullopt, quoted(whole) + " has an unknown unit (in, mm or pt)"};
  second.remove_suffix(unit.size());
  const std::string_view first_unit = unit_suffix(first);
  // "4inx6in" is accepted because the units agree, while "4inx6mm" is refused.
  if (!first_unit.empty()) {
    if (first_unit != unit) {
      return {std::nullopt, quoted(whole) + " mixes units: give one unit for both"};
    }
    first.remove_suffix(first_unit.size());
  }
  const auto a = parse_number(first);
  const auto b = parse_number(second);
  if (!a || !b) return {std::nullopt, quoted(whole) + " is not " + std::string(what)};
  return {Size{*a * *scale, *b * *scale}, {}};
}

}  // namespace

Parsed<double> parse_length(std::string_view text) {
  const std::string_view whole = trim(text);
  const std::string_view unit = unit_suffix(whole);
  if (unit.empty()) return {std::nullopt, quoted(whole) + " has no unit (in, mm or pt)"};
  const auto scale = unit_points(unit);
  if (!scale) return {std::nullopt, quoted(whole) + " has an unknown unit (in, mm or pt)"};
  const auto number = parse_number(whole.substr(0, whole.size() - unit.size()));
  if (!number) return {std::nullopt, quoted(whole) + " is not a length"};
  return {*number * *scale, {}};
}

Parsed<Size> parse_size(std::string_view text, bool named_pages) {
  const std::string_view whole = trim(text);
  // Page names are compared exactly, in lower case. Letter is 8.5 x 72 = 612 by 11 x 72 = 792
  // points.
  if (named_pages && whole == "letter") return {Size{612, 792}, {}};
  if (named_pages && whole == "a4") return {Size{210 * kPointsPerMm, 297 * kPointsPerMm}, {}};
  return parse_pair(whole, 'x', "a size (width x height, as \"4x6in\")");
}

Parsed<Size> parse_offset(std::string_view text) {
  return parse_pair(text, ',', "an offset (\"dx,dy\" with a unit, as \"0.5,-1mm\")");
}

std::string format_length(double points) {
  char buffer[32];
  const double inches = points / kPointsPerInch;
  const double mm = points / kPointsPerMm;
  // A length is round when it is a whole number of thousandths of an inch, or of tenths of a
  // millimetre. The tolerance absorbs floating-point error from the conversions.
  const bool round_inches = std::fabs(inches * 1000 - std::round(inches * 1000)) < 1e-6;
  const bool round_mm = std::fabs(mm * 10 - std::round(mm * 10)) < 1e-6;
  // Millimetres are used only when they alone are round: 99.1 mm stays "99.1mm", but 4 in, which
  // is also 101.6 mm, gives "4in". When neither is round, inches are rounded, so 10 points give
  // "0.139in".
  if (round_mm && !round_inches) {
    std::snprintf(buffer, sizeof buffer, "%gmm", std::round(mm * 10) / 10);
  } else {
    std::snprintf(buffer, sizeof buffer, "%gin", std::round(inches * 1000) / 1000);
  }
  return buffer;
}

}  // namespace tagsmith::stock
