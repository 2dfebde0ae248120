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

void copy_line(char* temp, const char* line) {
  std::memcpy(temp, line, kFieldSize);
  temp[kFieldSize - 1] = '\0';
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

void framed_text(const GlyphSet& g, const char* temp, int length, int i) {
  const int s = stored_length(temp);
  const int stramm = i == 0 ? 2 * s - 2 : s;
  const int d = length - stramm;
  const int vercoul = d / 2;
  const int vercour = d % 2 == 0 ? vercoul : vercoul + 1;
  put_repeated(' ', vercoul + 1);
  if (i == 0) {
    prn_put(kEsc);
    prn_put('W');
    prn_put(0x01);
  }
  for (int k = 0; k + 1 < s; ++k) prn_put(static_cast<std::uint8_t>(temp[k]));
  if (i == 0) {
    // No parameter byte: the space after it completes the command.
    prn_put(kEsc);
    prn_put('W');
  }
  put_repeated(' ', vercour);
  prn_put(g.vertical);
  prn_put('\n');
}

void divider_band(const GlyphSet& g, int length) {
  frame_line(g.divider_left, g.divider_fill, g.divider_right, length);
  frame_line(g.divider_left, g.divider_fill, g.divider_right, length);
}

}  // namespace

std::int16_t test(const form* employee, const form* header, std::int16_t selec) {
  int widest = 2 * stored_length(header->line1);
  for (int record = 0; record <= selec; ++record) {
    const int width = 2 * stored_length(employee[record].line1);
    if (width > widest) widest = width;
  }
  return static_cast<std::int16_t>(widest > 50 ? widest + 4 : 50);
}

void printline(const char* temp, int length, int i) {
  framed_text(frame_glyphs(), temp, length, i);
}

void divider(int length) { divider_band(frame_glyphs(), length); }

void printlbl(const form* employee, const form* header, std::int16_t selec) {
  print_label(frame_glyphs(), employee, header, selec);
}

void print_label(const GlyphSet& g, const form* employee, const form* header, std::int16_t selec) {
  const form& record = employee[selec];
  char temp[kFieldSize];

  prn_put(kEsc);
  prn_put('G');
  const int length = test(employee, header, selec);
  frame_line(g.top_left, g.horizontal, g.top_right, length);
  prn_put(g.vertical);
  heading(g, "  FROM:", length);
  for (int position = 0; position <= 10; ++position) {
    if (position != 5) prn_put(g.vertical);
    if (position == 0) {
      copy_line(temp, header->line1);
      framed_text(g, temp, length, 0);
    } else if (position <= 4) {
      copy_line(temp, field(*header, position + 1));
      framed_text(g, temp, length, 5);
    } else if (position == 5) {
      divider_band(g, length);
    } else if (position == 6) {
      heading(g, "  TO:", length);
      prn_put(g.vertical);
      copy_line(temp, record.line1);
      framed_text(g, temp, length, 0);
    } else {
      copy_line(temp, field(record, position - 5));
      framed_text(g, temp, length, 5);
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
