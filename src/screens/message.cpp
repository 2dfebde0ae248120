#include "screens/message.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "console/conio.hpp"
#include "text/printable.hpp"

namespace conio {
namespace {

using tagsmith::text::printable;

// Breaks text into lines of at most `width` columns, at blanks where it can.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(start + width, text.size());
    if (end < text.size()) {
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    lines.push_back(text.substr(start, end - start));
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return lines;
}

}  // namespace

void message_screen(std::string_view what, std::string_view reason) {
  constexpr std::size_t kWidth = 70;
  constexpr std::size_t kReasonLines = 3;
  clrscr();
  gotoxy(10, 10);
  cputs(printable(what, kWidth).c_str());
  const std::vector<std::string> lines = wrap(printable(reason, kWidth * kReasonLines), kWidth);
  for (std::size_t i = 0; i < lines.size() && i < kReasonLines; ++i) {
    gotoxy(10, 12 + static_cast<int>(i));
    cputs(lines[i].c_str());
  }
  gotoxy(10, 16);
  cputs("Press any key to continue.");
  // Keys typed during the wait that led here (for the printer, say) must
  // not dismiss the message unseen. Dropped before the screen is shown, so
  // that a key pressed on seeing it always counts.
  if (KeySource* keys = current().keys) keys->discard_typed();
  getch();
}

}  // namespace conio
