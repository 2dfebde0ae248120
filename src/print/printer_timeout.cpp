/*
 * Turns a timeout in seconds from text into milliseconds, and milliseconds back into text for
 * messages.
 */
#include "print/printer_timeout.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/decimal.hpp"

namespace tagsmith {

std::optional<std::chrono::milliseconds> parse_timeout(std::string_view text) {
  constexpr double kMinSeconds = 0.1;
  constexpr double kMaxSeconds = 24.0 * 60 * 60;
  // Plain decimal, as every number Tagsmith takes: from_chars alone would
  // take a sign, "nan", "inf", "1e1" and "010".
  if (!text::plain_decimal(text)) return std::nullopt;
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  // The whole text must be consumed; a number with anything after it is refused.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!(seconds >= kMinSeconds && seconds <= kMaxSeconds)) return std::nullopt;
  // Rounding rather than truncating keeps a binary fraction just under a whole millisecond from
  // losing one: "1.5" gives 1500.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::string timeout_text(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

}  // namespace tagsmith
