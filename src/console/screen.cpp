/*
 * Models a text screen in memory as a grid of cells, a cursor and a current attribute. Console and
 * standard output treat a line feed and a cell's colours differently, but both store through
 * write_cell, which then moves the cursor on, wrapping and scrolling at the edges. Writes, cursor
 * moves and clearing raise the generation; setting a colour alone does not.
 */
#include "console/screen.hpp"

namespace conio {

Screen::Screen() = default;

void Screen::clear() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  column_ = 1;
  row_ = 1;
  ++generation_;
}

void Screen::gotoxy(int column, int row) {
  // A position off the screen is ignored whole: neither cursor nor generation changes.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
  ++generation_;
}

void Screen::textcolor(int n) {
  // Keeps background bits 4 to 6 and replaces the rest: 0x17 with n = 14 becomes 0x1E.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (n & 0x8F));
  colours_set_ = true;
}

void Screen::textbackground(int n) {
  // Just three bits of n count: 0x07 with n = 9 becomes 0x17.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((n & 7) << 4));
  colours_set_ = true;
}

void Screen::scroll() {
  for (int r = 0; r + 1 < kRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kRows - 1].fill(Cell{' ', attribute_});
}

void Screen::line_down() {
  if (row_ == kRows) {
    scroll();
  } else {
    ++row_;
  }
}

void Screen::advance() {
  if (column_ < kColumns) {
    ++column_;
    return;
  }
  // Writing column 80 of row 25 scrolls at once, so the cursor never rests outside the grid.
  column_ = 1;
  line_down();
}

void Screen::write_cell(std::uint8_t byte, bool keep_attribute) {
  Cell& cell = cells_[row_ - 1][column_ - 1];
  cell.ch = byte;
  if (!keep_attribute) cell.attr = attribute_;
  advance();
}

void Screen::put(std::uint8_t byte) {
  switch (byte) {
    case '\n': line_down(); break;
    case '\r': column_ = 1; break;
    case '\b':
      if (column_ > 1) --column_;
      break;
    case '\a': ++beeps_; break;
    default: write_cell(byte, false); break;
  }
  ++generation_;
}

void Screen::put_stdout(std::uint8_t byte) {
  switch (byte) {
    case '\n':
      column_ = 1;
      line_down();
      break;
    case '\r': column_ = 1; break;
    case '\b':
      if (column_ > 1) --column_;
      break;
    case '\a': ++beeps_; break;
    default: write_cell(byte, true); break;
  }
  ++generation_;
}

void Screen::put_glyph(std::uint8_t byte) {
  write_cell(byte, false);
  ++generation_;
}

void Screen::put_stdout_glyph(std::uint8_t byte) {
  write_cell(byte, true);
  ++generation_;
}

std::string Screen::row_text(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

}  // namespace conio
