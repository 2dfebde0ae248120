#pragma once
#include <string_view>

namespace conio {

// A message screen in the current colours: what went wrong, the reason,
// and a key wait ("Press any key to continue."). Keys typed before the
// screen appeared are dropped.
void message_screen(std::string_view what, std::string_view reason);

}  // namespace conio
