#include "store/datafiles.hpp"

#include <cstring>
#include <string>

#include "console/message.hpp"
#include "store/line_reader.hpp"
#include "store/replace_file.hpp"

namespace tagsmith {
namespace {

constexpr std::size_t kPiece = kFieldSize - 1;  // 40 characters a piece

bool g_address_file_cut = false;

// A piece that ends short of its 40 without a newline (the last line of a
// file, or one shortened by dropped NULs) gets one, so it prints whole and
// is written back as a line of its own; a piece of NULs alone is an empty
// line.
void end_line(char* line, std::size_t length) {
  if (length < kPiece && (length == 0 || line[length - 1] != '\n')) {
    line[length] = '\n';
    line[length + 1] = '\0';
  }
}

bool save(const char* name, const std::string& bytes) {
  if (const auto reason = replace_file(name, bytes)) {
    conio::message_screen(
        std::string(name) + " was not saved; what you entered is kept until you quit.", *reason);
    return false;
  }
  return true;
}

}  // namespace

void loadhead(form* header) {
  clear_form(*header);
  LineReader reader(kHeaderFile, LineReader::Mode::binary);
  char piece[kFieldSize];
  for (int linec = 1; linec <= 5; ++linec) {
    const auto [consumed, length] = reader.read_piece(piece, kPiece);
    if (consumed == 0) break;
    end_line(piece, length);
    std::memcpy(field(*header, linec), piece, kFieldSize);
  }
}

int loademp(form* employee) {
  for (int slot = 0; slot < kSlots; ++slot) clear_form(employee[slot]);
  g_address_file_cut = false;
  LineReader reader(kAddressFile, LineReader::Mode::text);
  int record = 0;
  int linec = 1;
  char piece[kFieldSize];
  for (;;) {
    const auto [consumed, length] = reader.read_piece(piece, kPiece);
    if (consumed == 0) break;
    if (linec == 6) {
      if (record == kMaxRecords - 1) {
        g_address_file_cut = true;
        return record;
      }
      ++record;
      linec = 1;
    }
    end_line(piece, length);
    std::memcpy(field(employee[record], linec), piece, kFieldSize);
    ++linec;
  }
  return record;
}

bool address_file_was_cut() { return g_address_file_cut; }

bool writelbl(const form* employee, int count2) {
  std::string bytes;
  for (int record = 0; record <= count2 && record < kMaxRecords; ++record) {
    for (int k = 1; k <= 5; ++k) {
      for (const char* c = field(employee[record], k); *c != '\0'; ++c) {
        if (*c == '\n') bytes.push_back('\r');
        bytes.push_back(*c);
      }
    }
  }
  return save(kAddressFile, bytes);
}

bool writehead(const form* header) {
  std::string bytes;
  for (int k = 1; k <= 5; ++k) bytes += field(*header, k);
  return save(kHeaderFile, bytes);
}

}  // namespace tagsmith
