/*
 * Reads ZPL, EPL and TSPL print jobs back into pixel rasters, so that a test can look at the dots
 * a job would print. Each reader walks its text command by command, remembers size and position,
 * and paints the graphics through place() onto a raster from blank(). A finished label joins the
 * result with its copy count. At the first problem a reader stops and returns the message along
 * with the labels completed before it. pbm_of() turns a raster into a binary PBM image.
 */
#include "support/label_language_reader.hpp"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace testing_support {
namespace {

// One byte per dot, row after row, all starting at 0 (white). Neither size may be negative.
PrintedLabel blank(int width, int height) {
  PrintedLabel label;
  label.width = width;
  label.height = height;
  label.black.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return label;
}

// Lays rows of packed bits (MSB leftmost) on the label at x, y; `ink` is
// the bit value that prints.
void place(PrintedLabel& label, int x, int y, int row_bytes, int rows, const std::uint8_t* data,
           int ink) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < row_bytes * 8; ++c) {
      // Column 10, for example, is in byte 1 of its row, shifted right by 5.
      const int bit = (data[r * row_bytes + c / 8] >> (7 - c % 8)) & 1;
      const int px = x + c;
      const int py = y + r;
      // Dots past the right or bottom edge are dropped. Dots without ink leave what is there, so
      // overlapping graphics add up.
      if (bit == ink && px < label.width && py < label.height) {
        label.black[static_cast<std::size_t>(py) * static_cast<std::size_t>(label.width) +
                    static_cast<std::size_t>(px)] = 1;
      }
    }
  }
}

std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  std::size_t i = 0;
  // The <= lets an empty text or a trailing comma still yield a field, so the result is never
  // empty and callers may take [0]. A field that doesn't start with a number counts as 0: "5,,7"
  // gives 5, 0, 7.
  while (i <= text.size()) {
    const std::size_t comma = text.find(',', i);
    const std::string_view part =
        text.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    out.push_back(value);
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  return out;
}

int digit64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Padding and line breaks end up here, and unbase64() skips them.
  return -1;
}

std::string unbase64(std::string_view text) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (const char c : text) {
    const int d = digit64(c);
    if (d < 0) continue;
    // Old bits may run off the top of acc, since only the lowest `bits` bits are still wanted.
    // "TW" gives 19 * 64 + 22 = 1238 with 12 bits held; shifting out 4 leaves 77, which is 'M'.
    acc = (acc << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// ^GF's data: Z64 (zlib in base64, with its CRC) or plain hex.
bool graphic_data(std::string_view data, std::size_t total, std::vector<std::uint8_t>& out,
                  std::string& problem) {
  out.assign(total, 0);
  if (data.substr(0, 5) == ":Z64:") {
    const std::string_view rest = data.substr(5);
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
      problem = "Z64 data without its CRC";
      return false;
    }
    const std::string_view text = rest.substr(0, colon);
    // The checksum covers the base64 characters themselves, so it is compared before anything is
    // decoded.
    const unsigned crc = static_cast<unsigned>(
        std::strtoul(std::string(rest.substr(colon + 1, 4)).c_str(), nullptr, 16));
    if (crc != zpl_crc(text)) {
      problem = "the Z64 CRC does not match its data";
      return false;
    }
    const std::string packed = unbase64(text);
    // uncompress() takes the room in `out` through size and returns the bytes written there, so
    // comparing it with total also catches data that inflates to too little.
    uLongf size = static_cast<uLongf>(total);
    if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK ||
        size != total) {
      problem = "the Z64 data does not inflate to the graphic's size";
      return false;
    }
    return true;
  }
  std::size_t n = 0;
  // The high digit waiting for its partner, or -1 when there is none.
  int half = -1;
  for (const char c : data) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) continue;
    if (half < 0) {
      half = v;
    } else if (n < total) {
      out[n++] = static_cast<std::uint8_t>(half * 16 + v);
      half = -1;
    }
  }
  // Digits beyond total were ignored above, so this reports data that is too short.
  if (n != total) {
    problem = "hex graphic data of " + std::to_string(n) + " bytes, not " + std::to_string(total);
    return false;
  }
  return true;
}

// Returns the line at i without its LF or CR LF and moves i to the start of the next one, or to
// the end of the text.
std::string_view line_at(std::string_view text, std::size_t& i) {
  const std::size_t end = text.find('\n', i);
  std::string_view line = text.substr(i, end == std::string_view::npos ? text.size() - i : end - i);
  i = end == std::string_view::npos ? text.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// CRC-16 with polynomial 0x1021, starting at 0, high bit first: "123456789" gives 0x31C3. Bits
// above the sixteenth don't affect the 0x8000 test, so masking once per character is enough.
unsigned zpl_crc(std::string_view text) {
  unsigned crc = 0;
  for (const char c : text) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
    crc &= 0xFFFF;
  }
  return crc;
}

ReadLabels read_zpl(std::string_view zpl) {
  ReadLabels read;
  std::size_t at = 0;
  while ((at = zpl.find("^XA", at)) != std::string_view::npos) {
    const std::size_t end = zpl.find("^XZ", at);
    if (end == std::string_view::npos) {
      read.problem = "a format without ^XZ";
      return read;
    }
    const std::string_view format = zpl.substr(at + 3, end - at - 3);
    at = end + 3;
    int width = 0, height = 0, fx = 0, fy = 0, copies = 1;
    struct Graphic {
      int x, y, row_bytes, rows;
      std::vector<std::uint8_t> data;
    };
    // Graphics wait here until the whole format is read, because the raster can't be made before
    // both ^PW and ^LL are known, wherever they stand.
    std::vector<Graphic> graphics;
    std::size_t i = 0;
    while ((i = format.find('^', i)) != std::string_view::npos) {
      const std::size_t next = format.find('^', i + 1);
      std::string_view command = format.substr(
          i + 1, next == std::string_view::npos ? std::string_view::npos : next - i - 1);
      while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.remove_suffix(1);
      i = next == std::string_view::npos ? format.size() : next;
      const std::string_view name = command.substr(0, 2);
      const std::string_view args = command.substr(2);
      if (name == "PW") width = numbers(args)[0];
      if (name == "LL") height = numbers(args)[0];
      if (name == "PQ") copies = numbers(args)[0];
      if (name == "FO") {
        const auto n = numbers(args);
        fx = n[0];
        fy = n.size() > 1 ? n[1] : 0;
      }
      if (name == "GF") {
        // ^GFa,b,c,d,data
        std::size_t comma = 0;
        std::size_t cut = 0;
        // Leaves cut just after the fourth comma, where the data starts.
        for (int k = 0; k < 4; ++k) cut = args.find(',', cut) + 1;
        comma = cut;
        // Skips the format letter and its comma and leaves out the last comma. "A,800,800,50,"
        // gives 800, 800, 50: 800 bytes in all, 50 to a row, so 16 rows.
        const auto n = numbers(args.substr(2, comma - 3));
        if (args[0] != 'A' || n.size() < 3 || n[2] <= 0) {
          read.problem = "a ^GF this reader does not know";
          return read;
        }
        Graphic g{fx, fy, n[2], n[1] / n[2], {}};
        if (!graphic_data(args.substr(comma), static_cast<std::size_t>(n[1]), g.data,
                          read.problem)) {
          return read;
        }
        graphics.push_back(std::move(g));
      }
    }
    if (width <= 0 || height <= 0) {
      read.problem = "a format without ^PW and ^LL";
      return read;
    }
    PrintedLabel label = blank(width, height);
    for (const Graphic& g : graphics) place(label, g.x, g.y, g.row_bytes, g.rows, g.data.data(), 1);
    label.copies = copies;
    read.labels.push_back(std::move(label));
  }
  return read;
}

ReadLabels read_epl(std::string_view epl) {
  ReadLabels read;
  int width = 0, height = 0;
  std::optional<PrintedLabel> label;
  std::size_t i = 0;
  while (i < epl.size()) {
    const std::size_t start = i;
    std::string_view line = line_at(epl, i);
    if (line.empty()) continue;
    if (line == "N") {
      label.reset();
    } else if (line[0] == 'q') {
      width = numbers(line.substr(1))[0];
    } else if (line[0] == 'Q') {
      height = numbers(line.substr(1))[0];
    } else if (line.substr(0, 2) == "GW") {
      // GWx,y,bytes,rows, then bytes x rows of data
      std::size_t cut = start + 2;
      // Searches the whole job and not `line`, which ends at the first newline byte and may have
      // been cut inside the binary data.
      for (int k = 0; k < 4; ++k) cut = epl.find(',', cut) + 1;
      const auto n = numbers(epl.substr(start + 2, cut - start - 3));
      const std::size_t size = static_cast<std::size_t>(n[2]) * static_cast<std::size_t>(n[3]);
      if (cut + size > epl.size()) {
        read.problem = "GW data cut short";
        return read;
      }
      // The raster takes the size known at this point, so q and Q have to come before the first
      // graphic.
      if (!label) label = blank(width, height);
      // A 0 bit prints here, the reverse of ^GF.
      place(*label, n[0], n[1], n[2], n[3], reinterpret_cast<const std::uint8_t*>(epl.data() + cut),
            0);
      // Jumps over the data, whose bytes could otherwise be taken for commands.
      i = cut + size;
    } else if (line[0] == 'P') {
      if (!label) label = blank(width, height);
      label->copies = numbers(line.substr(1))[0];
      read.labels.push_back(std::move(*label));
      // An optional that was moved from still holds a value; without the reset the next label
      // would not start from a new raster.
      label.reset();
    }
  }
  return read;
}

ReadLabels read_tspl(std::string_view tspl, int dpi) {
  ReadLabels read;
  int width = 0, height = 0;
  std::optional<PrintedLabel> label;
  std::size_t i = 0;
  const auto mm_dots = [dpi](std::string_view text) {
    // strtod() skips leading blanks and stops at the unit, so "100 mm" at 203 dpi is 100 * 203 /
    // 25.4 = 799.2, rounded to 799 dots.
    return static_cast<int>(
        std::lround(std::strtod(std::string(text).c_str(), nullptr) * dpi / 25.4));
  };
  while (i < tspl.size()) {
    const std::size_t start = i;
    std::string_view line = line_at(tspl, i);
    if (line.rfind("SIZE ", 0) == 0) {
      const std::string_view args = line.substr(5);
      const std::size_t comma = args.find(',');
      width = mm_dots(args.substr(0, comma));
      height = mm_dots(args.substr(comma + 1));
    } else if (line == "CLS") {
      // Takes the size from the last SIZE, which therefore has to come first.
      label = blank(width, height);
    } else if (line.rfind("BITMAP ", 0) == 0) {
      std::size_t cut = start + 7;
      // Five commas here, one more than GW: a mode field, which is not evaluated, stands before
      // the data.
      for (int k = 0; k < 5; ++k) cut = tspl.find(',', cut) + 1;
      const auto n = numbers(tspl.substr(start + 7, cut - start - 8));
      const std::size_t size = static_cast<std::size_t>(n[2]) * static_cast<std::size_t>(n[3]);
      if (cut + size > tspl.size() || !label) {
        read.problem = "BITMAP data cut short, or no CLS before it";
        return read;
      }
      place(*label, n[0], n[1], n[2], n[3],
            reinterpret_cast<const std::uint8_t*>(tspl.data() + cut), 0);
      i = cut + size;
    } else if (line.rfind("PRINT ", 0) == 0) {
      if (!label) label = blank(width, height);
      const auto n = numbers(line.substr(6));
      // The copies are the second number: "PRINT 1,3" gives 3, and "PRINT 1" gives 1.
      label->copies = n.size() > 1 ? n[1] : 1;
      read.labels.push_back(std::move(*label));
      label.reset();
    }
  }
  return read;
}

std::string pbm_of(const PrintedLabel& label) {
  std::string out =
      "P4\n" + std::to_string(label.width) + " " + std::to_string(label.height) + "\n";
  // Rows are padded to whole bytes: 50 dots take 7 bytes, and the 6 spare bits stay 0. In PBM a 1
  // bit is black and the highest bit is leftmost.
  const int row_bytes = (label.width + 7) / 8;
  for (int y = 0; y < label.height; ++y) {
    for (int b = 0; b < row_bytes; ++b) {
      unsigned byte = 0;
      for (int k = 0; k < 8; ++k) {
        const int x = b * 8 + k;
        if (x < label.width && label.at(x, y)) byte |= 0x80u >> k;
      }
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace testing_support
