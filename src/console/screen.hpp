#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace conio {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// What the screen holds before the program sets any colour: light grey on
// black, shown in the terminal's own default colours.
constexpr std::uint8_t kStartupAttribute = 0x07;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kStartupAttribute;
  bool operator==(const Cell&) const = default;
};

// The 80 x 25 text screen: code page 437 cells, one cursor, the current
// attribute. Columns and rows are 1-based, as the screens place their text.
class Screen {
 public:
  Screen();

  void clear();
  void gotoxy(int column, int row);
  void textcolor(int n);
  void textbackground(int n);

  // Console output (cputs/cprintf): writes in the current attribute.
  void put(std::uint8_t byte);
  // Standard output (printf): keeps the colours already on screen, and a
  // line feed starts a new row at column 1.
  void put_stdout(std::uint8_t byte);
  // Console output of a byte as its glyph alone, in the current attribute:
  // data from a file, which must never move the cursor or beep.
  void put_glyph(std::uint8_t byte);
  // Standard output of a byte as its glyph alone, whatever it is: the echo
  // of a typed control byte, which must not move the cursor or beep.
  void put_stdout_glyph(std::uint8_t byte);

  int column() const { return column_; }
  int row() const { return row_; }
  std::uint8_t attribute() const { return attribute_; }
  bool colours_set() const { return colours_set_; }
  const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The text of a row, as bytes; handy for tests.
  std::string row_text(int row) const;
  // Grows on every change, so a presenter can skip an unchanged screen.
  std::uint64_t generation() const { return generation_; }
  unsigned beeps() const { return beeps_; }

 private:
  void advance();
  void line_down();
  void scroll();
  void write_cell(std::uint8_t byte, bool keep_attribute);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attribute_ = kStartupAttribute;
  bool colours_set_ = false;
  std::uint64_t generation_ = 0;
  unsigned beeps_ = 0;
};

}  // namespace conio
