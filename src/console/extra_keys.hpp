#pragma once
#include <cstdint>
#include <vector>

#include "console/key_decoder.hpp"

namespace conio {

// The sequences the keys of the loaded terminfo entry send (in keypad
// mode), and after them those terminals commonly send where the entry
// lacks them (PuTTY or rxvt behind TERM=xterm, a Linux console's F1-F5):
// what terminfo defines keeps its meaning. The numeric keypad's
// application-mode sequences (ESC O p to ESC O y) are taken as the
// characters printed on its keys, unless terminfo makes them keys we take.
std::vector<KeySequence> key_sequences();

// The character of a keypad key of key_sequences, given the key code it
// arrives as; -1 for any other code.
int keypad_character(std::uint32_t code);

}  // namespace conio
