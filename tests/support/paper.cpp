/*
 * Interprets a printer stream byte by byte and sorts the result into lines and pages. Characters
 * collect in a pending line, a line feed moves that line to the unfinished page, and a form feed
 * moves the page to the finished ones. The two print modes live in the Paper itself, so they carry
 * on across lines and pages until a command changes them.
 */
#include "support/paper.hpp"

#include <cstdio>

namespace testing_support {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFf = 0x0C;

// A negative byte means there is no value to show, and the text then gives the offset alone.
std::string describe(const char* what, std::size_t offset, int byte) {
  char text[80];
  if (byte < 0) {
    std::snprintf(text, sizeof text, "%s at byte %zu", what, offset);
  } else {
    std::snprintf(text, sizeof text, "%s 0x%02X at byte %zu", what, byte, offset);
  }
  return text;
}

}  // namespace

int PaperLine::columns() const {
  int total = 0;
  for (const PaperChar& c : chars) total += c.columns();
  return total;
}

std::string PaperLine::text() const {
  std::string out;
  for (const PaperChar& c : chars)
    out.append(static_cast<std::size_t>(c.columns()), static_cast<char>(c.byte));
  return out;
}

std::string PaperLine::bytes() const {
  std::string out;
  for (const PaperChar& c : chars) out.push_back(static_cast<char>(c.byte));
  return out;
}

Paper print_on_paper(std::string_view stream) {
  Paper paper;
  auto feed = [&paper] {
    paper.pending.double_width_at_end = paper.double_width;
    paper.pending.double_strike_at_end = paper.double_strike;
    paper.unfinished.lines.push_back(std::move(paper.pending));
    // The moved-from line is replaced by a new one, so no characters or end modes leak into the
    // next line.
    paper.pending = PaperLine{};
  };

  for (std::size_t i = 0; i < stream.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(stream[i]);
    if (byte == kEsc) {
      if (i + 1 == stream.size()) {
        paper.problems.push_back(describe("ESC at the end of the stream", i, -1));
        break;
      }
      const auto command = static_cast<std::uint8_t>(stream[++i]);
      if (command == 'G') {
        paper.double_strike = true;
      } else if (command == 'H') {
        paper.double_strike = false;
      } else if (command == 'W') {
        if (i + 1 == stream.size()) {
          paper.problems.push_back(describe("ESC W without its parameter", i - 1, -1));
          break;
        }
        // The parameter is consumed here whatever it is, so an LF in this place feeds no line.
        // 0x01 turns wide on; a space, 0x20, turns it off.
        paper.double_width = (static_cast<std::uint8_t>(stream[++i]) & 1) != 0;
      } else {
        // After ++i the ESC itself is at i - 1, and that is the offset reported.
        paper.problems.push_back(describe("unknown command ESC", i - 1, command));
      }
    } else if (byte == kLf) {
      feed();
    } else if (byte == kFf) {
      // The form feed prints what is still held, then ejects the page.
      if (!paper.pending.chars.empty()) feed();
      paper.pages.push_back(std::move(paper.unfinished));
      paper.unfinished = Page{};
    } else {
      paper.pending.chars.push_back({byte, paper.double_width, paper.double_strike});
    }
  }
  return paper;
}

}  // namespace testing_support
