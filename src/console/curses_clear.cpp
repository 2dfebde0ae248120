// Kept apart: <term.h> defines capability names (hangup, lines, columns ...)
// as macros that would break ordinary code.
#include "console/curses_clear.hpp"

#include <curses.h>
#include <term.h>

namespace conio {
namespace {

std::FILE* g_out = nullptr;

int put_byte(SCREEN*, int byte) { return std::fputc(byte, g_out); }

}  // namespace

bool clear_terminal(screen* sp, std::FILE* out, unsigned attrs, int pair) {
  if (clear_screen == nullptr) return false;
  // Curses sends what it still holds and leaves the cursor home, where
  // the clear leaves it too, so its idea of the cursor stays right.
  wmove(newscr, 0, 0);
  doupdate_sp(sp);
  g_out = out;
  vid_puts_sp(sp, attrs, 0, &pair, put_byte);
  tputs_sp(sp, clear_screen, 1, put_byte);
  std::fflush(out);
  return true;
}

}  // namespace conio
