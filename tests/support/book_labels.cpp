#include "support/book_labels.hpp"

#include <stdexcept>

#include "support/example_label.hpp"

namespace testing_support {
namespace {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kEsc = "\x1B";

struct Frame {
  std::string top_left, horizontal, top_right, bar, bottom_left, bottom_right, divider_left,
      divider_right;
};
const Frame kDouble = {"\xC9", "\xCD", "\xBB", "\xBA", "\xC8", "\xBC", "\xCC", "\xB9"};
const Frame kSingle = {"\xDA", "\xC4", "\xBF", "\xB3", "\xC0", "\xD9", "\xC6", "\xB5"};

// The five TO lines of entry 3, centred as the printer gets them.
std::string to_lines(int entry, const Frame& f) {
  const std::string empty = f.bar + spaces(50) + f.bar + "\n";
  if (entry == 3) {
    return f.bar + spaces(18) + kEsc + "W\x01" + "JANE DOE" + kEsc + "W" + spaces(17) + f.bar +
           "\n" + f.bar + spaces(21) + "7 ELM RD" + spaces(21) + f.bar + "\n" + f.bar + spaces(22) +
           "AUSTIN" + spaces(22) + f.bar + "\n" + empty + empty;
  }
  throw std::invalid_argument("book_label: entry 3 only");
}

}  // namespace

std::string book_label(int entry, FrameKind kind) {
  // Entry 2 and the header are the shared example label.
  if (entry == 2) {
    return example_label_stream(kind == FrameKind::double_line ? FrameStyle::double_line
                                                               : FrameStyle::single_line);
  }
  const Frame& f = kind == FrameKind::double_line ? kDouble : kSingle;
  const std::string empty = f.bar + spaces(50) + f.bar + "\n";
  std::string out = kEsc + "G";
  out += f.top_left + times(f.horizontal, 50) + f.top_right + "\n";
  out += f.bar + "  FROM:" + spaces(43) + f.bar + "\n";
  out += f.bar + spaces(12) + kEsc + "W\x01" + "ACME SUPPLY CO" + kEsc + "W" + spaces(11) + f.bar +
         "\n";
  out += f.bar + spaces(20) + "12 MAIN ST" + spaces(20) + f.bar + "\n";
  out += f.bar + spaces(20) + "SPRINGFIELD" + spaces(19) + f.bar + "\n";
  out += empty + empty;
  // The band's fill is the double horizontal in both frames.
  out += f.divider_left + times("\xCD", 50) + f.divider_right + "\n";
  out += f.divider_left + times("\xCD", 50) + f.divider_right + "\n";
  out += f.bar + "  TO:" + spaces(45) + f.bar + "\n";
  out += to_lines(entry, f);
  out += f.bottom_left + times(f.horizontal, 50) + f.bottom_right + "\n\n";
  return out + kEsc + "H\f";
}

}  // namespace testing_support
