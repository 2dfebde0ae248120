/*
 * Builds a label's printer bytes as one string: a top border, a FROM block from the header, a
 * divider, a TO block from the chosen record, and a bottom border. label_width() fixes the inner
 * width first, and every later line is filled out to it. Lengths come from strlen and include the
 * newline stored with each line, which the width sums rely on.
 */
#include "label/label.hpp"

#include <cstring>

namespace tagsmith {
namespace {

constexpr char kEsc = 0x1B;

void put(std::string& out, std::uint8_t byte) { out.push_back(static_cast<char>(byte)); }

void put_repeated(std::string& out, std::uint8_t byte, int count) {
  // The fill is a difference and can be negative when text is too long; converted to size_t it
  // would become a huge count.
  if (count > 0) out.append(static_cast<std::size_t>(count), static_cast<char>(byte));
}

int stored_length(const char* line) { return static_cast<int>(std::strlen(line)); }

void copy_line(char* out, const char* line) {
  // Takes the whole field, then forces a final zero, so that strlen on the copy stays within it.
  std::memcpy(out, line, kFieldSize);
  out[kFieldSize - 1] = '\0';
}

void frame_line(std::string& out, std::uint8_t left, std::uint8_t fill, std::uint8_t right,
                int width) {
  put(out, left);
  put_repeated(out, fill, width);
  put(out, right);
  out += '\n';
}

void heading(std::string& out, const GlyphSet& glyphs, const char* text, int width) {
  out += text;
  put_repeated(out, ' ', width - stored_length(text));
  put(out, glyphs.vertical);
  out += '\n';
}

}  // namespace

std::int16_t label_width(const AddressRecord* addresses, const AddressRecord* header,
                         std::int16_t chosen) {
  int widest = 2 * stored_length(header->line1);
  // Records before the chosen one count as well, so a long first line in record 0 widens the
  // labels of all later ones.
  for (int record = 0; record <= chosen; ++record) {
    const int width = 2 * stored_length(addresses[record].line1);
    if (width > widest) widest = width;
  }
  // Lengths are doubled for double-width printing. A stored length of 25 gives 50 and stays 50; 27
  // gives 54 and becomes 58.
  return static_cast<std::int16_t>(widest > 50 ? widest + 4 : 50);
}

void print_framed_line(std::string& out, const GlyphSet& glyphs, const char* line, int width,
                       LineStyle style) {
  const bool wide = style == LineStyle::double_width;
  const int stored = stored_length(line);  // the text and its newline
  const int printed_width = wide ? 2 * stored - 2 : stored;
  const int spare = width - printed_width;
  const int left_fill = spare / 2;
  const int right_fill = spare % 2 == 0 ? left_fill : left_fill + 1;
  // The extra blank makes the sums come out. In a normal line it replaces the counted newline:
  // width 50 and stored length 5 leave 45 spare, so 23 blanks, 4 characters and 23 blanks. In a
  // wide line it replaces the blank that the closing command takes: 22 blanks, 8 columns and 21
  // blanks less one, again 50.
  put_repeated(out, ' ', left_fill + 1);
  if (wide) {
    out += kEsc;
    out += 'W';
    out += '\x01';
  }
  // The stored bytes go out unchanged, never through a format.
  if (stored > 1) out.append(line, static_cast<std::size_t>(stored - 1));
  if (wide) {
    // No parameter byte: the space after it completes the command.
    out += kEsc;
    out += 'W';
  }
  put_repeated(out, ' ', right_fill);
  put(out, glyphs.vertical);
  out += '\n';
}

void print_divider(std::string& out, const GlyphSet& glyphs, int width) {
  frame_line(out, glyphs.divider_left, glyphs.divider_fill, glyphs.divider_right, width);
  frame_line(out, glyphs.divider_left, glyphs.divider_fill, glyphs.divider_right, width);
}

std::string label_stream(const GlyphSet& glyphs, const AddressRecord* addresses,
                         const AddressRecord* header, std::int16_t chosen) {
  const AddressRecord& record = addresses[chosen];
  char line[kFieldSize];
  std::string out;

  out += kEsc;
  out += 'G';
  const int width = label_width(addresses, header, chosen);
  frame_line(out, glyphs.top_left, glyphs.horizontal, glyphs.top_right, width);
  put(out, glyphs.vertical);
  heading(out, glyphs, "  FROM:", width);
  for (int position = 0; position <= 10; ++position) {
    // The divider draws its own left borders, so position 5 must not get one here.
    if (position != 5) put(out, glyphs.vertical);
    if (position == 0) {
      copy_line(line, header->line1);
      print_framed_line(out, glyphs, line, width, LineStyle::double_width);
    } else if (position <= 4) {
      copy_line(line, field(*header, position + 1));
      print_framed_line(out, glyphs, line, width, LineStyle::normal);
    } else if (position == 5) {
      print_divider(out, glyphs, width);
    } else if (position == 6) {
      heading(out, glyphs, "  TO:", width);
      // The border put at the top of the loop went to the heading, so the text line needs another.
      put(out, glyphs.vertical);
      copy_line(line, record.line1);
      print_framed_line(out, glyphs, line, width, LineStyle::double_width);
    } else {
      // Positions 7 to 10 give fields 2 to 5, the same ones the header uses at positions 1 to 4.
      copy_line(line, field(record, position - 5));
      print_framed_line(out, glyphs, line, width, LineStyle::normal);
    }
  }
  put(out, glyphs.bottom_left);
  put_repeated(out, glyphs.horizontal, width);
  put(out, glyphs.bottom_right);
  out += "\n\n";
  out += kEsc;
  out += 'H';
  out += '\x0C';
  return out;
}

}  // namespace tagsmith
