#include "label/label.hpp"

#include <cstring>

#include "label/glyphs.hpp"
#include "print/printer.hpp"

namespace tagsmith {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

void put_repeated(std::uint8_t byte, int count) {
  for (int i = 0; i < count; ++i) prn_put(byte);
}

// Text goes out a byte at a time, never through a format.
void put_text(const char* text) {
  for (; *text != '\0'; ++text) prn_put(static_cast<std::uint8_t>(*text));
}

int stored_length(const char* line) { return static_cast<int>(std::strlen(line)); }

void copy_line(char* out, const char* line) {
  std::memcpy(out, line, kFieldSize);
  out[kFieldSize - 1] = '\0';
}

void frame_line(std::uint8_t left, std::uint8_t fill, std::uint8_t right, int length) {
  prn_put(left);
  put_repeated(fill, length);
  prn_put(right);
  prn_put('\n');
}

void heading(const GlyphSet& g, const char* text, int length) {
  put_text(text);
  put_repeated(' ', length - stored_length(text));
  prn_put(g.vertical);
  prn_put('\n');
}

void framed_text(const GlyphSet& g, const char* line, int length, LineStyle style) {
  const bool wide = style == LineStyle::double_width;
  const int stored = stored_length(line);  // the text and its newline
  const int printed_width = wide ? 2 * stored - 2 : stored;
  const int spare = length - printed_width;
  const int left_fill = spare / 2;
  const int right_fill = spare % 2 == 0 ? left_fill : left_fill + 1;
  put_repeated(' ', left_fill + 1);
  if (wide) {
    prn_put(kEsc);
    prn_put('W');
    prn_put(0x01);
  }
  for (int k = 0; k + 1 < stored; ++k) prn_put(static_cast<std::uint8_t>(line[k]));
  if (wide) {
    // No parameter byte: the space after it completes the command.
    prn_put(kEsc);
    prn_put('W');
  }
  put_repeated(' ', right_fill);
  prn_put(g.vertical);
  prn_put('\n');
}

void divider_band(const GlyphSet& g, int length) {
  frame_line(g.divider_left, g.divider_fill, g.divider_right, length);
  frame_line(g.divider_left, g.divider_fill, g.divider_right, length);
}

}  // namespace

std::int16_t label_width(const AddressRecord* addresses, const AddressRecord* header,
                         std::int16_t chosen) {
  int widest = 2 * stored_length(header->line1);
  for (int record = 0; record <= chosen; ++record) {
    const int width = 2 * stored_length(addresses[record].line1);
    if (width > widest) widest = width;
  }
  return static_cast<std::int16_t>(widest > 50 ? widest + 4 : 50);
}

void print_framed_line(const char* line, int length, LineStyle style) {
  framed_text(frame_glyphs(), line, length, style);
}

void divider(int length) { divider_band(frame_glyphs(), length); }

void printlbl(const AddressRecord* addresses, const AddressRecord* header, std::int16_t chosen) {
  print_label(frame_glyphs(), addresses, header, chosen);
}

void print_label(const GlyphSet& g, const AddressRecord* addresses, const AddressRecord* header,
                 std::int16_t chosen) {
  const AddressRecord& record = addresses[chosen];
  char line[kFieldSize];

  prn_put(kEsc);
  prn_put('G');
  const int length = label_width(addresses, header, chosen);
  frame_line(g.top_left, g.horizontal, g.top_right, length);
  prn_put(g.vertical);
  heading(g, "  FROM:", length);
  for (int position = 0; position <= 10; ++position) {
    if (position != 5) prn_put(g.vertical);
    if (position == 0) {
      copy_line(line, header->line1);
      framed_text(g, line, length, LineStyle::double_width);
    } else if (position <= 4) {
      copy_line(line, field(*header, position + 1));
      framed_text(g, line, length, LineStyle::normal);
    } else if (position == 5) {
      divider_band(g, length);
    } else if (position == 6) {
      heading(g, "  TO:", length);
      prn_put(g.vertical);
      copy_line(line, record.line1);
      framed_text(g, line, length, LineStyle::double_width);
    } else {
      copy_line(line, field(record, position - 5));
      framed_text(g, line, length, LineStyle::normal);
    }
  }
  prn_put(g.bottom_left);
  put_repeated(g.horizontal, length);
  prn_put(g.bottom_right);
  prn_put('\n');
  prn_put('\n');
  prn_put(kEsc);
  prn_put('H');
  prn_put(0x0C);
}

}  // namespace tagsmith
