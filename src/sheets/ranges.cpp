/*
 * Parses lists such as "1-50,60" into inclusive spans and answers questions about them. Spans stay
 * as typed, unsorted and possibly overlapping, and having none means every number is taken.
 */
#include "sheets/ranges.hpp"

#include <algorithm>

namespace tagsmith::sheets {
namespace {

constexpr std::size_t kEnd = std::numeric_limits<std::size_t>::max();

// A plain decimal from 1: no sign, no leading zero, nothing after it.
std::optional<std::size_t> number(const std::string& text) {
  // Twelve digits at most, so the sum below cannot overflow a 64-bit size_t.
  if (text.empty() || text.size() > 12 || text.front() == '0') return std::nullopt;
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

}  // namespace

std::optional<Ranges> Ranges::parse(const std::string& text) {
  Ranges out;
  out.text_ = text;
  std::size_t start = 0;
  // With <=, an empty text or a trailing comma still yields an empty part, which number() refuses;
  // after the last part start is size + 1 and the loop ends.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    const auto first = number(part.substr(0, dash));
    if (!first) return std::nullopt;
    std::optional<std::size_t> last = first;
    if (dash != std::string::npos) {
      // "10-" runs to kEnd, while "2-4-6" fails because "4-6" is no number.
      last = dash + 1 == part.size() ? std::optional(kEnd) : number(part.substr(dash + 1));
    }
    if (!last || *last < *first) return std::nullopt;
    out.spans_.emplace_back(*first, *last);
    start = comma + 1;
  }
  return out;
}

bool Ranges::contains(std::size_t n) const {
  if (spans_.empty()) return true;
  return std::any_of(spans_.begin(), spans_.end(),
                     [n](const auto& s) { return n >= s.first && n <= s.second; });
}

std::size_t Ranges::last() const {
  std::size_t last = spans_.empty() ? kEnd : 0;
  for (const auto& s : spans_) last = std::max(last, s.second);
  return last;
}

std::size_t Ranges::count_up_to(std::size_t n) const {
  if (spans_.empty()) return n;
  // For "1-3,2-5" and n = 4 this gives 4, where adding span lengths would count 2 and 3 twice.
  std::size_t count = 0;
  // Spans may overlap: count each number once.
  for (std::size_t k = 1; k <= std::min(n, last()); ++k) count += contains(k) ? 1 : 0;
  return count;
}

}  // namespace tagsmith::sheets
