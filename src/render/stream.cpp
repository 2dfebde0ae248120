#include "render/stream.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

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

class Printer {
 public:
  explicit Printer(std::string_view stream) : in_(stream) {}

  Interpretation run() {
    while (pos_ < in_.size()) step();
    if (!page_.empty()) out_.pages.push_back(std::move(page_));
    return std::move(out_);
  }

 private:
  std::optional<std::uint8_t> next() {
    if (pos_ >= in_.size()) {
      out_.cut_short = true;
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(in_[pos_++]);
  }

  // Skips n bytes of a command; false when the stream ends first.
  bool skip(std::size_t n) {
    if (in_.size() - pos_ < n) {
      pos_ = in_.size();
      out_.cut_short = true;
      return false;
    }
    pos_ += n;
    return true;
  }

  bool wide() const { return double_width_ || line_double_width_; }

  void step() {
    const auto byte = static_cast<std::uint8_t>(in_[pos_++]);
    switch (byte) {
      case kEsc: escape(); return;
      case kLf:
      case kVt: line_feed(); return;
      case kCr: column_ = 0; return;
      case kFf: form_feed(); return;
      case kBs: column_ = std::max(0, column_ - (wide() ? 2 : 1)); return;
      case kHt: column_ = (column_ / kTabStop + 1) * kTabStop; return;
      case kSo: line_double_width_ = true; return;
      case kDc4: line_double_width_ = false; return;
      case kDel: return;
      default:
        if (byte < 0x20) return;  // other controls print nothing
        print(byte);
    }
  }

  void escape() {
    const auto command = next();
    if (!command) return;
    switch (*command) {
      case '@':
        double_width_ = line_double_width_ = bold_ = strike_ = underline_ = italic_ = false;
        return;
      case 'W':
        if (const auto n = next()) double_width_ = (*n & 1) != 0;
        return;
      case '-':
        if (const auto n = next()) underline_ = (*n & 1) != 0;
        return;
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
    skip_command(*command);
  }

  void skip_command(std::uint8_t command) {
    if (const int n = fixed_parameters(command); n >= 0) {
      skip(static_cast<std::size_t>(n));
      return;
    }
    switch (command) {
      case 'C': {  // ESC C n lines, or ESC C NUL n inches
        const auto n = next();
        if (n && *n == 0) skip(1);
        return;
      }
      case 'K':
      case 'L':
      case 'Y':
      case 'Z':
      case '(': {  // [c] nL nH, then n bytes
        if (command == '(' && !skip(1)) return;
        const auto low = next();
        const auto high = low ? next() : std::nullopt;
        if (high) skip(*low + 256u * *high);
        return;
      }
      case '*': {  // m nL nH, then columns of 1, 3 or 6 bytes
        const auto m = next();
        const auto low = m ? next() : std::nullopt;
        const auto high = low ? next() : std::nullopt;
        if (!high) return;
        const std::size_t per_column = *m >= 70 ? 6 : *m >= 32 ? 3 : 1;
        skip((*low + 256u * *high) * per_column);
        return;
      }
      case 'B':
      case 'D':
      case 'b': {  // [channel] then stops ending in NUL
        if (command == 'b' && !skip(1)) return;
        for (auto n = next(); n && *n != 0; n = next()) {
        }
        return;
      }
      default: return;  // not an ESC/P command: the two bytes alone
    }
  }

  Cell& cell_at(int row, int column) {
    auto& rows = page_.rows;
    if (rows.size() <= static_cast<std::size_t>(row))
      rows.resize(static_cast<std::size_t>(row) + 1);
    auto& line = rows[static_cast<std::size_t>(row)];
    if (line.size() <= static_cast<std::size_t>(column)) {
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
    ++row_;
    column_ = 0;
    line_double_width_ = false;
  }

  void form_feed() {
    out_.pages.push_back(std::move(page_));
    page_ = Page{};
    row_ = column_ = 0;
    line_double_width_ = false;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  Interpretation out_;
  Page page_;
  int row_ = 0;
  int column_ = 0;
  bool double_width_ = false;
  bool line_double_width_ = false;
  bool bold_ = false;
  bool strike_ = false;
  bool underline_ = false;
  bool italic_ = false;
};

}  // namespace

Interpretation interpret(std::string_view stream) { return Printer(stream).run(); }

bool Page::empty() const {
  for (const auto& row : rows) {
    for (const Cell& cell : row) {
      if (!cell.blank()) return false;
    }
  }
  return true;
}

int Page::columns() const {
  int widest = 1;
  for (const auto& row : rows) {
    for (int c = static_cast<int>(row.size()) - 1; c >= 0; --c) {
      if (!row[static_cast<std::size_t>(c)].blank()) {
        widest = std::max(widest, c + 1);
        break;
      }
    }
  }
  return widest;
}

int Page::row_count() const {
  for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r) {
    for (const Cell& cell : rows[static_cast<std::size_t>(r)]) {
      if (!cell.blank()) return r + 1;
    }
  }
  return 1;
}

CellBox framed_extent(const Page& page) {
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int r = 0; r < static_cast<int>(page.rows.size()); ++r) {
    const auto& row = page.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const Cell& cell = row[static_cast<std::size_t>(c)];
      if (cell.covered || !is_box_drawing(cell.byte)) continue;
      if (top < 0) top = r;
      bottom = r;
      if (left < 0 || c < left) left = c;
      right = std::max(right, c + cell.columns() - 1);
    }
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace render
