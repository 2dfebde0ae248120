#pragma once
// What a printer stream puts on paper, as an Epson ESC/P printer reads it:
// ESC G / ESC H switch double-strike on and off, ESC W n switches double
// width by bit 0 of n (n is the next byte, whatever it is, and takes no
// column), LF feeds a line, FF ends the page. Every other byte prints one
// column, or two in double width.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// One printed character and the modes it was printed in.
struct PaperChar {
  std::uint8_t byte = 0;
  bool double_width = false;
  bool double_strike = false;
  int columns() const { return double_width ? 2 : 1; }
};

struct PaperLine {
  std::vector<PaperChar> chars;
  // The modes when the line was fed (its LF, or the FF that ended it).
  bool double_width_at_end = false;
  bool double_strike_at_end = false;

  // Columns the line takes on paper.
  int columns() const;
  // One byte per column: a double-width character fills its two columns.
  std::string text() const;
  // The printed bytes, one per character, whatever their width.
  std::string bytes() const;
};

struct Page {
  std::vector<PaperLine> lines;
};

struct Paper {
  std::vector<Page> pages;    // each ended by FF
  Page unfinished;            // lines fed after the last FF
  PaperLine pending;          // characters after the last line feed
  bool double_width = false;  // modes when the stream ends
  bool double_strike = false;
  // Commands the interpreter does not know (an ESC other than G, H, W) or
  // cut short by the end of the stream, one text each.
  std::vector<std::string> problems;
};

// Prints the stream on fresh paper, both modes off at the start.
Paper print_on_paper(std::string_view stream);

}  // namespace testing_support
