#pragma once
// Reads a printer stream as an Epson ESC/P printer would, with its usual
// settings: 10 cpi, 6 lpi, tab stops every 8 columns, code page 437.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/settings.hpp"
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

// Columns and rows a page may hold; print beyond is dropped (and counted),
// and the carriage stops at the edge however far the stream moves it.
using tagsmith::settings::kMaxColumns;
using tagsmith::settings::kMaxRows;
// What one stream may print in all: its pages, and the character cells
// they hold from each line's left margin to its last print and one more
// (a page full to its edges is more than this). Past either the stream is
// refused, so that no stream makes memory or a picture grow without end.
using tagsmith::settings::kMaxCells;
using tagsmith::settings::kMaxPages;

// A stream that passes kMaxPages or kMaxCells; what() names the bound.
class StreamTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stream in pieces as they come (a pipe, a large file): a command may
// be cut anywhere between two pieces.
class StreamReader {
 public:
  StreamReader();
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Throws StreamTooLarge.
  void feed(std::string_view bytes);
  // What the stream printed; the reader is spent.
  Interpretation finish();

 private:
  class Printer;
  std::unique_ptr<Printer> printer_;
};

// The whole stream at once. Throws StreamTooLarge.
Interpretation interpret(std::string_view stream);

}  // namespace render
