#pragma once
// What terminfo on this machine says about a terminal type, read in the test
// process: the bytes its keys send, so tests can type as that terminal does.

#include <string>

namespace testing_support {

// Whether this machine's terminfo describes `term`.
bool terminfo_knows(const std::string& term);

// The string capability `name` (such as "kcub1") of `term`; empty when the
// terminal has none. In keypad-transmit mode, which the display turns on
// (smkx), these are the bytes the keys send.
std::string terminfo_string(const std::string& term, const std::string& name);

}  // namespace testing_support
