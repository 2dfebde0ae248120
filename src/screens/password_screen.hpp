#pragma once
// The print service's question for a password, asked on our own screen so
// that libcups never reads or writes the terminal.
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

// Asks for the password of `user` on `server`, masked; empty when the user
// gives up with Esc. Throws conio::InputEnded.
std::optional<std::string> ask_password(std::string_view user, std::string_view server);

// The same question while a label is on its way from the address list:
// the list screen's line comes back after it, for the rest of the wait.
std::optional<std::string> ask_password_while_sending(std::string_view user,
                                                      std::string_view server);

}  // namespace tagsmith
