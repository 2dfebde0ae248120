/*
 * Turns an address, stored as code page 437 fields or already UTF-8, into the lines to draw. Both
 * forms pass through add(), which drops blank lines and notes where each kept line came from, so
 * lines and numbers share one index. text_lines() keeps the text and lets the numbers go.
 */
#include "layouts/label_text.hpp"

#include <cstring>

#include "text/cp437.hpp"

namespace tagsmith::layouts {
namespace {

// An empty line is blank too; one holding a tab is not.
bool blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

void add(AddressText& text, std::string line, int number) {
  if (blank(line)) return;
  text.lines.push_back(std::move(line));
  text.numbers.push_back(number);
}

}  // namespace

AddressText address_text(const AddressRecord& record) {
  AddressText text;
  for (int k = 1; k <= 5; ++k) {
    const char* stored = field(record, k);
    // The length is bounded because a full field need not end in a NUL.
    const std::size_t length = strnlen(stored, kFieldSize);
    std::string line;
    for (std::size_t i = 0; i < length && stored[i] != '\n' && stored[i] != '\r'; ++i) {
      conio::append_utf8(line, conio::cp437_glyph(static_cast<std::uint8_t>(stored[i])));
    }
    add(text, std::move(line), k);
  }
  return text;
}

AddressText address_text(const book::Lines& lines, const book::LineOrigins* origins) {
  AddressText text;
  text.lines.reserve(lines.size());
  text.numbers.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A blank line is never copied.
    if (blank(lines[k])) continue;
    // Without origins, "Ann", "", "Leeds" get the numbers 1 and 3. `origins` is indexed by the
    // place in `lines`, blanks counted, not by the place in the result.
    add(text, lines[k], origins != nullptr ? (*origins)[k] : static_cast<int>(k) + 1);
  }
  return text;
}

std::vector<std::string> text_lines(const AddressRecord& record) {
  return address_text(record).lines;
}

std::vector<std::string> text_lines(const book::Lines& lines) { return address_text(lines).lines; }

}  // namespace tagsmith::layouts
