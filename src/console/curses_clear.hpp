#pragma once
#include <cstdio>

struct screen;  // ncurses' SCREEN

namespace conio {

// Clears the terminal of `sp` (which writes to `out`) in the given
// attributes and colour pair: what curses still holds goes out first, and
// curses learns that the cursor is home afterwards. False, and nothing
// sent, when the terminal cannot clear its screen in one go.
bool clear_terminal(screen* sp, std::FILE* out, unsigned attrs, int pair);

}  // namespace conio
