#pragma once
// What a printer stream puts on paper: pages of character cells, at the
// printer's pitch of 10 characters per inch and 6 lines per inch.
#include <cstdint>
#include <vector>

namespace render {

inline constexpr double kColumnPoints = 7.2;  // 0.1 in
inline constexpr double kRowPoints = 12.0;    // 1/6 in

struct Cell {
  std::uint8_t byte = ' ';    // code page 437
  bool double_width = false;  // this cell and the next column hold one character
  bool covered = false;       // the right half of a double-width character
  bool bold = false;          // double-strike or emphasized
  bool underline = false;
  bool italic = false;
  char32_t text = 0;  // a character drawn in place of the byte: one code page 437 lacks

  bool operator==(const Cell&) const = default;

  bool blank() const { return !covered && byte == ' ' && !underline; }
  int columns() const { return double_width ? 2 : 1; }
};

struct Page {
  // rows[r][c]: row r from the top of the form, column c from the left margin.
  std::vector<std::vector<Cell>> rows;

  bool empty() const;
  // Columns and rows from the top left to the last printed cell; at least 1 x 1.
  int columns() const;
  int row_count() const;
};

// A rectangle of cells, in columns and rows from the page's top left.
struct CellBox {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;
  bool empty() const { return columns <= 0 || rows <= 0; }
};

// The box-drawing characters' extent: from the top frame line to the bottom
// one, the left border to the right one. Empty when the page draws no frame.
CellBox framed_extent(const Page& page);

// Code page 437 box-drawing characters, drawn as lines rather than letters.
inline bool is_box_drawing(std::uint8_t byte) { return byte >= 0xB3 && byte <= 0xDA; }

}  // namespace render
