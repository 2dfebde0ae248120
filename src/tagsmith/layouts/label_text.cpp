/*
 * Turns the five lines of a label into the strings a layout draws, whether they come from a stored
 * record or are UTF-8 already.
 */
#include "tagsmith/layouts/label_text.hpp"

#include <cstring>

#include "text/cp437.hpp"

namespace tagsmith::layouts {
namespace {

// Only the tail goes: "A", "", "B", " " becomes "A", "", "B", so a gap between lines keeps its
// place.
void drop_empty_tail(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
    lines.pop_back();
  }
}

}  // namespace

std::vector<std::string> text_lines(const AddressRecord& record) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 5; ++k) {
    const char* stored = field(record, k);
    // The bound matters for a field that fills its kFieldSize bytes and has no terminating zero.
    const std::size_t length = strnlen(stored, kFieldSize);
    std::string line;
    for (std::size_t i = 0; i < length && stored[i] != '\n' && stored[i] != '\r'; ++i) {
      conio::append_utf8(line, conio::cp437_glyph(static_cast<std::uint8_t>(stored[i])));
    }
    lines.push_back(std::move(line));
  }
  drop_empty_tail(lines);
  return lines;
}

std::vector<std::string> text_lines(const std::array<std::string, 5>& lines) {
  std::vector<std::string> out(lines.begin(), lines.end());
  drop_empty_tail(out);
  return out;
}

}  // namespace tagsmith::layouts
