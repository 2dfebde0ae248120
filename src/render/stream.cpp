#include "render/stream.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace render {
namespace {

constexpr std::uint8_t kBs = 0x08, kHt = 0x09, kLf = 0x0A, kVt = 0x0B, kFf = 0x0C, kCr = 0x0D,
                       kSo = 0x0E, kDc4 = 0x14, kEsc = 0x1B, kDel = 0x7F;
constexpr int kTabStop = 8;

// Parameter bytes of the ESC/P commands we skip, after the command byte;
// commands followed by data of their own length are read in skip_command.
int fixed_parameters(std::uint8_t command) {
  switch (command) {
    case '0':
    case '1':
    case '2':
    case '6':
    case '7':
    case '8':
    case '9':
    case '<':
    case '=':
    case '>':
    case '#':
    case 'M':
    case 'O':
    case 'P':
    case 'T':
    case 'g':
    case 0x0F: return 0;
    case '!':
    case '3':
    case 'A':
    case 'I':
    case 'J':
    case 'N':
    case 'Q':
    case 'R':
    case 'S':
    case 'U':
    case 'a':
    case 'i':
    case 'j':
    case 'k':
    case 'l':
    case 'm':
    case 'p':
    case 'q':
    case 'r':
    case 's':
    case 't':
    case 'w':
    case 'x':
    case '+':
    case '/':
    case '%': return 1;
    case '$':
    case '\\':
    case 'c':
    case 'e':
    case 'f':
    case '?': return 2;
    case 'X':
    case ':':
    case '&': return 3;
    default: return -1;
  }
}

// Where a command stands between two bytes of the stream.
enum class Mode {
  text,           // bytes print or move the carriage
  command,        // after ESC
  width,          // ESC W n
  underline,      // ESC - n
  form_length,    // ESC C n, or ESC C NUL n
  graphics_mode,  // ESC * m
  length_low,     // nL, then nH, then that many bytes (times the column size)
  length_high,
  skip,       // skip_ bytes, then after_skip_
  until_nul,  // ESC B, ESC D, ESC b: stops ending in NUL
};

// The first byte from `at` on that is not `byte`: runs of one byte are
// the only way a small stream says "move a billion times".
const char* end_of_run(const char* at, const char* end, char byte) {
  std::uint64_t word = 0;
  std::memset(&word, byte, sizeof word);
  while (end - at >= 8) {
    std::uint64_t next = 0;
    std::memcpy(&next, at, sizeof next);
    if (next != word) break;
    at += 8;
  }
  while (at < end && *at == byte) ++at;
  return at;
}

// A control that moves the carriage or sets the line's width, and does
// the same again each time it comes.
bool repeatable(std::uint8_t byte) {
  return (byte < 0x20 && byte != kEsc && byte != kFf) || byte == kDel;
}

}  // namespace

class StreamReader::Printer {
 public:
  void feed(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
      switch (mode_) {
        case Mode::skip: {
          const auto n = std::min<std::size_t>(skip_, static_cast<std::size_t>(end - at));
          at += n;
          skip_ -= n;
          if (skip_ == 0) mode_ = after_skip_;
          break;
        }
        case Mode::until_nul: {
          const void* nul = std::memchr(at, 0, static_cast<std::size_t>(end - at));
          if (nul == nullptr) return;
          at = static_cast<const char*>(nul) + 1;
          mode_ = Mode::text;
          break;
        }
        case Mode::text: {
          const auto byte = static_cast<std::uint8_t>(*at++);
          if (!repeatable(byte)) {
            text(byte);
            break;
          }
          // Once a control changes nothing more (the carriage at an edge),
          // the rest of its run changes nothing either.
          const Carriage before = carriage();
          control(byte);
          if (carriage() == before) at = end_of_run(at, end, static_cast<char>(byte));
          break;
        }
        default: command_byte(static_cast<std::uint8_t>(*at++)); break;
      }
    }
  }

  Interpretation finish() {
    if (mode_ != Mode::text) out_.cut_short = true;
    if (!page_.empty()) new_page();
    return std::move(out_);
  }

 private:
  struct Carriage {
    int row;
    int column;
    bool line_double_width;
    bool operator==(const Carriage&) const = default;
  };
  Carriage carriage() const { return {row_, column_, line_double_width_}; }

  bool wide() const { return double_width_ || line_double_width_; }

  void text(std::uint8_t byte) {
    switch (byte) {
      case kEsc: mode_ = Mode::command; return;
      case kFf: form_feed(); return;
      default: print(byte);
    }
  }

  void control(std::uint8_t byte) {
    switch (byte) {
      case kLf:
      case kVt: line_feed(); return;
      case kCr: column_ = 0; return;
      case kBs: column_ = std::max(0, column_ - (wide() ? 2 : 1)); return;
      case kHt: column_ = std::min((column_ / kTabStop + 1) * kTabStop, kMaxColumns); return;
      case kSo: line_double_width_ = true; return;
      case kDc4: line_double_width_ = false; return;
      default: return;  // other controls print nothing
    }
  }

  void skip(std::size_t n, Mode then = Mode::text) {
    skip_ = n;
    after_skip_ = then;
    mode_ = n > 0 ? Mode::skip : then;
  }

  void command_byte(std::uint8_t byte) {
    switch (mode_) {
      case Mode::command: command(byte); return;
      case Mode::width: double_width_ = (byte & 1) != 0; break;
      case Mode::underline: underline_ = (byte & 1) != 0; break;
      case Mode::form_length:
        if (byte == 0) {
          skip(1);
          return;
        }
        break;
      case Mode::graphics_mode:
        per_column_ = byte >= 70 ? 6 : byte >= 32 ? 3 : 1;
        mode_ = Mode::length_low;
        return;
      case Mode::length_low:
        low_ = byte;
        mode_ = Mode::length_high;
        return;
      case Mode::length_high: skip((low_ + 256u * byte) * per_column_); return;
      default: break;
    }
    mode_ = Mode::text;
  }

  void command(std::uint8_t byte) {
    mode_ = Mode::text;
    switch (byte) {
      case '@':
        double_width_ = line_double_width_ = bold_ = strike_ = underline_ = italic_ = false;
        return;
      case 'W': mode_ = Mode::width; return;
      case '-': mode_ = Mode::underline; return;
      case 'G': strike_ = true; return;
      case 'H': strike_ = false; return;
      case 'E': bold_ = true; return;
      case 'F': bold_ = false; return;
      case '4': italic_ = true; return;
      case '5': italic_ = false; return;
      case kSo: line_double_width_ = true; return;
      default: break;
    }
    ++out_.unknown_commands;
    if (const int n = fixed_parameters(byte); n >= 0) {
      skip(static_cast<std::size_t>(n));
      return;
    }
    per_column_ = 1;
    switch (byte) {
      case 'C': mode_ = Mode::form_length; return;  // ESC C n lines, or ESC C NUL n inches
      case 'K':
      case 'L':
      case 'Y':
      case 'Z': mode_ = Mode::length_low; return;     // nL nH, then n bytes
      case '(': skip(1, Mode::length_low); return;    // c nL nH, then n bytes
      case '*': mode_ = Mode::graphics_mode; return;  // m nL nH, then columns of 1, 3 or 6 bytes
      case 'B':
      case 'D': mode_ = Mode::until_nul; return;
      case 'b': skip(1, Mode::until_nul); return;  // channel, then stops
      default: return;                             // not an ESC/P command: the two bytes alone
    }
  }

  Cell& cell_at(int row, int column) {
    auto& rows = page_.rows;
    if (rows.size() <= static_cast<std::size_t>(row)) {
      rows.resize(static_cast<std::size_t>(row) + 1);
    }
    auto& line = rows[static_cast<std::size_t>(row)];
    if (line.size() <= static_cast<std::size_t>(column)) {
      const std::size_t added = static_cast<std::size_t>(column) + 1 - line.size();
      if (added > kMaxCells - cells_) {
        throw StreamTooLarge("the printer stream's pages hold more than " +
                             std::to_string(kMaxCells) +
                             " character cells; tagsmith draws at most that many from one stream");
      }
      cells_ += added;
      line.resize(static_cast<std::size_t>(column) + 1);
    }
    return line[static_cast<std::size_t>(column)];
  }

  // A wide character partly under new print becomes a normal one.
  void release(int column) {
    Cell& cell = cell_at(row_, column);
    if (cell.covered) {
      cell = Cell{};
      if (column > 0) cell_at(row_, column - 1).double_width = false;
    } else if (cell.double_width) {
      cell.double_width = false;
      cell_at(row_, column + 1) = Cell{};
    }
  }

  void print(std::uint8_t byte) {
    const int width = wide() ? 2 : 1;
    if (row_ >= kMaxRows || column_ + width > kMaxColumns) {
      ++out_.clipped_cells;
      column_ = std::min(column_ + width, kMaxColumns);
      return;
    }
    cell_at(row_, column_ + width);  // the row's size settles before references are taken
    for (int c = column_; c < column_ + width; ++c) release(c);
    auto& line = page_.rows[static_cast<std::size_t>(row_)];
    Cell& cell = line[static_cast<std::size_t>(column_)];
    // Ink adds up: a space or an underscore over a character leaves it.
    const bool keep = (byte == ' ' || byte == '_') && cell.byte != ' ';
    if (!keep) cell.byte = byte;
    cell.bold = cell.bold || bold_ || strike_;
    cell.italic = cell.italic || italic_;
    cell.underline = cell.underline || underline_ || (keep && byte == '_');
    if (width == 2) {
      cell.double_width = true;
      line[static_cast<std::size_t>(column_) + 1].covered = true;
    }
    column_ += width;
  }

  void line_feed() {
    row_ = std::min(row_ + 1, kMaxRows);
    column_ = 0;
    line_double_width_ = false;
  }

  void new_page() {
    if (out_.pages.size() >= kMaxPages) {
      throw StreamTooLarge("the printer stream prints more than " + std::to_string(kMaxPages) +
                           " pages; tagsmith draws at most " + std::to_string(kMaxPages) +
                           " from one stream");
    }
    out_.pages.push_back(std::move(page_));
    page_ = Page{};
  }

  void form_feed() {
    new_page();
    row_ = column_ = 0;
    line_double_width_ = false;
  }

  Interpretation out_;
  Page page_;
  std::size_t cells_ = 0;  // in all pages, this one too
  Mode mode_ = Mode::text;
  std::size_t skip_ = 0;
  Mode after_skip_ = Mode::text;
  std::uint8_t low_ = 0;
  std::size_t per_column_ = 1;
  int row_ = 0;
  int column_ = 0;
  bool double_width_ = false;
  bool line_double_width_ = false;
  bool bold_ = false;
  bool strike_ = false;
  bool underline_ = false;
  bool italic_ = false;
};

StreamReader::StreamReader() : printer_(std::make_unique<Printer>()) {}
StreamReader::~StreamReader() = default;

void StreamReader::feed(std::string_view bytes) { printer_->feed(bytes); }

Interpretation StreamReader::finish() { return printer_->finish(); }

Interpretation interpret(std::string_view stream) {
  StreamReader reader;
  reader.feed(stream);
  return reader.finish();
}

}  // namespace render
