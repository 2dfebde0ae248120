#include "console/message.hpp"

#include <string>

#include "console/conio.hpp"

namespace conio {
namespace {

// Outside text (an error string) is shown as plain printable bytes, cut to
// the width that fits beside the left margin.
std::string printable(std::string_view text, std::size_t width) {
  std::string out;
  for (char c : text) {
    if (out.size() == width) break;
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x20 || byte >= 0x7F ? '?' : c);
  }
  return out;
}

}  // namespace

void message_screen(std::string_view what, std::string_view reason) {
  clrscr();
  gotoxy(10, 10);
  cputs(printable(what, 70).c_str());
  gotoxy(10, 12);
  cputs(printable(reason, 70).c_str());
  gotoxy(10, 15);
  cputs("Press any key to continue.");
  getch();
}

}  // namespace conio
