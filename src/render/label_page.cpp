#include "render/label_page.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/stream.hpp"
#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace render {
namespace {

using tagsmith::GlyphSet;
using tagsmith::LabelLine;

// A byte the printer acts on rather than prints.
bool control(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

bool holds_controls(const tagsmith::LabelLines& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const LabelLine& line) {
    return std::any_of(line.bytes.begin(), line.bytes.end(),
                       [](char c) { return control(static_cast<std::uint8_t>(c)); });
  });
}

// Every cell of the label is printed double-struck (ESC G).
Cell printed(std::uint8_t byte) {
  Cell cell;
  cell.byte = byte;
  cell.bold = true;
  return cell;
}

class Rows {
 public:
  // Each row is the label's width and its two borders.
  Rows(Page& page, int width)
      : page_(page), cells_(static_cast<std::size_t>(std::max(width, 0)) + 2) {}

  std::vector<Cell>& next() {
    page_.rows.emplace_back().reserve(cells_);
    return page_.rows.back();
  }
  static void put(std::vector<Cell>& row, std::uint8_t byte, int count = 1) {
    row.insert(row.end(), static_cast<std::size_t>(std::max(count, 0)), printed(byte));
  }

 private:
  Page& page_;
  std::size_t cells_;
};

void frame_row(Rows& rows, std::uint8_t left, std::uint8_t fill, std::uint8_t right, int width) {
  std::vector<Cell>& row = rows.next();
  Rows::put(row, left);
  Rows::put(row, fill, width);
  Rows::put(row, right);
}

void heading_row(Rows& rows, const GlyphSet& glyphs, std::string_view text, int width) {
  std::vector<Cell>& row = rows.next();
  Rows::put(row, glyphs.vertical);
  for (const char c : text) Rows::put(row, static_cast<std::uint8_t>(c));
  Rows::put(row, ' ', width - static_cast<int>(text.size()));
  Rows::put(row, glyphs.vertical);
}

// The characters of valid UTF-8; nothing when it is not.
std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto ch = tagsmith::text::decode_utf8(utf8, pos);
    if (!ch) return {};
    out.push_back(*ch);
  }
  return out;
}

// The characters drawn over the line's bytes: those the bytes do not show.
std::u32string drawn_text(const LabelLine& line) {
  if (line.text == line.bytes) {
    const bool ascii = std::all_of(line.bytes.begin(), line.bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return {};  // the bytes show it all
  }
  std::u32string chars = code_points(line.text);
  if (chars.size() != line.bytes.size()) return {};
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (conio::cp437_glyph(static_cast<std::uint8_t>(line.bytes[i])) == chars[i]) chars[i] = 0;
  }
  return chars;
}

// As the printer lays the line out: fills reckoned from the stored line
// (text and newline); double width, the first space after ESC W is its
// parameter, not print.
void line_row(Rows& rows, const GlyphSet& glyphs, const LabelLine& line, int width, bool wide) {
  const int n = static_cast<int>(line.bytes.size());
  const int spare = width - (wide ? 2 * n : n + 1);
  const int left_fill = spare / 2;
  const int right_fill = spare % 2 == 0 ? left_fill : left_fill + 1;
  const std::u32string over = drawn_text(line);
  std::vector<Cell>& row = rows.next();
  Rows::put(row, glyphs.vertical);
  Rows::put(row, ' ', left_fill + 1);
  for (int i = 0; i < n; ++i) {
    Cell cell = printed(static_cast<std::uint8_t>(line.bytes[static_cast<std::size_t>(i)]));
    if (!over.empty()) cell.text = over[static_cast<std::size_t>(i)];
    cell.double_width = wide;
    row.push_back(cell);
    if (wide) {
      Cell right;
      right.covered = true;
      row.push_back(right);
    }
  }
  Rows::put(row, ' ', wide ? right_fill - 1 : right_fill);
  Rows::put(row, glyphs.vertical);
}

void block_rows(Rows& rows, const GlyphSet& glyphs, const tagsmith::LabelLines& lines, int width) {
  for (std::size_t k = 0; k < lines.size(); ++k) line_row(rows, glyphs, lines[k], width, k == 0);
}

// A line that holds printer controls (a data file may) moves the carriage
// or changes modes: only the printer's own reading shows where its print
// lands.
// A first line printed double width needs one space after it: that space
// ends the double width. A label made narrower than its first lines (the
// width rule never makes one) has its border taken for it.
bool fits(const tagsmith::Label& label) {
  for (const tagsmith::LabelLines* lines : {&label.from, &label.to}) {
    if (label.width - 2 * static_cast<int>((*lines)[0].bytes.size()) < 1) return false;
  }
  return true;
}

Page as_the_printer_reads_it(const tagsmith::Label& label) {
  Interpretation printed = interpret(tagsmith::escp_bytes(label));
  for (Page& page : printed.pages) {
    if (page.empty()) continue;
    Page found;
    found.rows.swap(page.rows);
    return found;
  }
  return {};
}

}  // namespace

Page label_page(const tagsmith::Label& label) {
  if (holds_controls(label.from) || holds_controls(label.to) || !fits(label)) {
    return as_the_printer_reads_it(label);
  }
  const GlyphSet& glyphs = label.glyphs;
  const int width = label.width;
  Page page;
  page.rows.reserve(tagsmith::kRows);
  Rows rows(page, width);
  frame_row(rows, glyphs.top_left, glyphs.horizontal, glyphs.top_right, width);
  heading_row(rows, glyphs, "  FROM:", width);
  block_rows(rows, glyphs, label.from, width);
  frame_row(rows, glyphs.divider_left, glyphs.divider_fill, glyphs.divider_right, width);
  frame_row(rows, glyphs.divider_left, glyphs.divider_fill, glyphs.divider_right, width);
  heading_row(rows, glyphs, "  TO:", width);
  block_rows(rows, glyphs, label.to, width);
  frame_row(rows, glyphs.bottom_left, glyphs.horizontal, glyphs.bottom_right, width);
  return page;
}

}  // namespace render
