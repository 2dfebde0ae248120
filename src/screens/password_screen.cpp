/*
 * Asks for a password on the program's own screen: the prompts are drawn first, then keys are read
 * one at a time until Enter returns the text or Esc returns nothing. The variant for a label under
 * way wraps the same question and then draws the waiting line again, because the question cleared
 * the screen.
 */
#include "screens/password_screen.hpp"

#include <cstdint>

#include "console/conio.hpp"
#include "text/printable.hpp"

namespace tagsmith {
namespace {

constexpr std::size_t kMaxPassword = 127;
constexpr std::uint8_t kEsc = 27;

}  // namespace

std::optional<std::string> ask_password(std::string_view user, std::string_view server) {
  conio::clrscr();
  conio::gotoxy(10, 8);
  conio::cputs("The print service asks for a password.");
  conio::gotoxy(10, 10);
  conio::cputs(("Server:   " + text::printable(server, 60)).c_str());
  conio::gotoxy(10, 11);
  conio::cputs(("User:     " + text::printable(user, 60)).c_str());
  conio::gotoxy(10, 15);
  conio::cputs("Type the password and press Enter, or Esc to give up.");
  // Back up to row 13 after the hint on row 15, so the cursor and the stars follow the prompt.
  conio::gotoxy(10, 13);
  conio::cputs("Password: ");
  std::string password;
  for (;;) {
    const int key = conio::getch();
    // Enter alone returns an empty string, which differs from the nullopt of Esc.
    if (key == '\r') return password;
    if (key == kEsc) return std::nullopt;
    if (key == 0) {
      conio::getch();  // a key without a character: ignored
      continue;
    }
    if (key == '\b') {
      if (!password.empty()) {
        password.pop_back();
        conio::cputs("\b \b");
      }
      continue;
    }
    if (key < 0x20 || key == 0x7F || password.size() >= kMaxPassword) continue;
    password.push_back(static_cast<char>(key));
    // One star per character, up to the edge of the screen.
    if (password.size() <= 50) conio::cputs("*");
  }
}

std::optional<std::string> ask_password_while_sending(std::string_view user,
                                                      std::string_view server) {
  std::optional<std::string> answer = ask_password(user, server);
  conio::clrscr();
  conio::gotoxy(1, 25);
  conio::cputs("Sending the label to the printer...");
  // No key is read after this line, so the screen is shown explicitly.
  conio::show();
  return answer;
}

}  // namespace tagsmith
