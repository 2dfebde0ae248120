/*
 * Builds a label as a value and writes it out as an ESC/P stream. make_label fixes the width from
 * the widest first line, and escp_bytes then writes the rows from top to bottom at that width. The
 * framed lines and dividers are built by the escp functions, which the stored-line callers use
 * too. Each piece appends to the same string, so the order of the calls is the order on paper.
 */
#include "label/label_model.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "label/escp_lines.hpp"
#include "text/cp437.hpp"

namespace tagsmith {
namespace {

constexpr char kEsc = 0x1B;
constexpr int kLeastWidth = 50;

void put(std::string& out, std::uint8_t byte) { out.push_back(static_cast<char>(byte)); }

void put_repeated(std::string& out, std::uint8_t byte, int count) {
  // A zero or negative count adds nothing, so a text wider than its space loses its fill but is
  // not cut.
  if (count > 0) out.append(static_cast<std::size_t>(count), static_cast<char>(byte));
}

void frame_line(std::string& out, std::uint8_t left, std::uint8_t fill, std::uint8_t right,
                int width) {
  put(out, left);
  put_repeated(out, fill, width);
  put(out, right);
  out += '\n';
}

// The left border is already written by the caller; the text is padded to the full width before
// the right one.
void heading(std::string& out, const GlyphSet& glyphs, std::string_view text, int width) {
  out += text;
  put_repeated(out, ' ', width - static_cast<int>(text.size()));
  put(out, glyphs.vertical);
  out += '\n';
}

// A line of the model: its bytes and their newline, as a field stores them.
void line(std::string& out, const GlyphSet& glyphs, const LabelLine& l, int width, bool wide) {
  escp::framed_line(out, glyphs, l.bytes, static_cast<int>(l.bytes.size()) + 1, width, wide);
}

void block(std::string& out, const GlyphSet& glyphs, const LabelLines& lines, int width) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    put(out, glyphs.vertical);
    // Only the first of the five lines is double width, which is why the width rule looks at first
    // lines alone.
    line(out, glyphs, lines[k], width, k == 0);
  }
}

}  // namespace

namespace escp {

void framed_line(std::string& out, const GlyphSet& glyphs, std::string_view text, int stored,
                 int width, bool wide) {
  // For "HOME", stored is 5. Wide, it takes 2 * 5 - 2 = 8 columns; at width 50 the spare is 42 and
  // both fills are 21. That gives 22 spaces, 8 columns of text and 21 spaces, one of which the
  // closing command takes: 50 in all. Normal, it counts as 5, the fills are 22 and 23, and 23 + 4
  // + 23 is 50 again.
  const int printed_width = wide ? 2 * stored - 2 : stored;
  const int spare = width - printed_width;
  const int left_fill = spare / 2;
  const int right_fill = spare % 2 == 0 ? left_fill : left_fill + 1;
  put_repeated(out, ' ', left_fill + 1);
  if (wide) {
    out += kEsc;
    out += 'W';
    out += '\x01';
  }
  // The bytes go out unchanged, never through a format.
  out += text;
  if (wide) {
    // No parameter byte: the space after it completes the command.
    out += kEsc;
    out += 'W';
  }
  // A wide line needs a right fill of at least 1, or the command above would take the border byte;
  // the width rule leaves that much for the first lines it measured.
  put_repeated(out, ' ', right_fill);
  put(out, glyphs.vertical);
  out += '\n';
}

void divider(std::string& out, const GlyphSet& glyphs, int width) {
  frame_line(out, glyphs.divider_left, glyphs.divider_fill, glyphs.divider_right, width);
  frame_line(out, glyphs.divider_left, glyphs.divider_fill, glyphs.divider_right, width);
}

}  // namespace escp

LabelLine line_of_bytes(std::string_view bytes) {
  LabelLine out;
  out.bytes = bytes;
  for (const char c : bytes)
    conio::append_utf8(out.text, conio::cp437_glyph(static_cast<std::uint8_t>(c)));
  return out;
}

LabelLine typed_line(std::string text, std::string bytes) {
  return LabelLine{std::move(text), std::move(bytes)};
}

int label_width_for(std::size_t widest_first_line) {
  // Twice the stored line (text and newline) of the widest, and a margin
  // of two columns each side; never narrower than 50.
  const std::size_t doubled = 2 * (widest_first_line + 1);
  // 24 bytes double to 50 and keep the width at 50; 25 bytes double to 52 and give 56, so widths
  // 51 to 55 never occur.
  return doubled > kLeastWidth ? static_cast<int>(doubled) + 4 : kLeastWidth;
}

Label make_label(const GlyphSet& glyphs, LabelLines from, LabelLines to,
                 std::size_t widest_earlier) {
  // Measured before the next statement moves both sets of lines away.
  const std::size_t widest = std::max({widest_earlier, from[0].bytes.size(), to[0].bytes.size()});
  Label label{std::move(from), std::move(to), label_width_for(widest), glyphs};
  return label;
}

std::string escp_bytes(const Label& label) {
  const GlyphSet& glyphs = label.glyphs;
  const int width = label.width;
  std::string out;
  out.reserve(static_cast<std::size_t>(kRows) * static_cast<std::size_t>(width + 8));
  // ESC G turns double-strike printing on; ESC H near the end turns it off again, so it does not
  // carry over into the next label.
  out += kEsc;
  out += 'G';
  // This is row 0 and the FROM heading row 1, so the header lines start at row 2 and, after the
  // two divider rows and the TO heading, the address at row 10. kFromRow, kToRow and kRows must
  // follow any change here.
  frame_line(out, glyphs.top_left, glyphs.horizontal, glyphs.top_right, width);
  put(out, glyphs.vertical);
  heading(out, glyphs, "  FROM:", width);
  block(out, glyphs, label.from, width);
  escp::divider(out, glyphs, width);
  put(out, glyphs.vertical);
  heading(out, glyphs, "  TO:", width);
  block(out, glyphs, label.to, width);
  put(out, glyphs.bottom_left);
  put_repeated(out, glyphs.horizontal, width);
  put(out, glyphs.bottom_right);
  out += "\n\n";
  out += kEsc;
  out += 'H';
  // The form feed ejects the page after each label.
  out += '\x0C';
  return out;
}

}  // namespace tagsmith
