#pragma once
#include <cstdint>

namespace conio {

// Teaches curses the sequences terminals commonly send for cursor, editing
// and function keys, where the terminfo entry of TERM lacks them (PuTTY or
// rxvt behind TERM=xterm, a Linux console's F1-F5): what terminfo defines
// keeps its meaning. The numeric keypad's application-mode sequences
// (ESC O p to ESC O y, which curses turns on with the keypad) are taken as
// the characters printed on its keys, unless terminfo makes them keys we
// already take.
void define_extra_keys();

// The character of a keypad key taught by define_extra_keys, given the
// curses key code it arrives as; -1 for any other code.
int keypad_character(std::uint32_t code);

}  // namespace conio
