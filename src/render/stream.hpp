#pragma once
// Reads a printer stream as an Epson ESC/P printer would, with its usual
// settings: 10 cpi, 6 lpi, tab stops every 8 columns, code page 437.
#include <cstddef>
#include <string_view>
#include <vector>

#include "render/page.hpp"

namespace render {

struct Interpretation {
  std::vector<Page> pages;  // one per form feed, and a last one with print on it
  // Commands understood but without effect on a picture (pitch, margins,
  // graphics...) and commands not known at all: skipped, and counted.
  std::size_t unknown_commands = 0;
  bool cut_short = false;         // the stream ends inside a command
  std::size_t clipped_cells = 0;  // print past the largest page we draw
};

// Columns and rows a page may hold; print beyond is dropped (and counted).
inline constexpr int kMaxColumns = 1360;  // 136 in
inline constexpr int kMaxRows = 1320;     // 220 in

Interpretation interpret(std::string_view stream);

}  // namespace render
