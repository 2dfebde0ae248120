#pragma once
// What every way of starting a program under test shares: argv/envp from
// strings, the sanitizer settings passed on, the wait status decoded.
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"

namespace e2e {

// Pointers into `strings`, ended by a null, as execve takes them.
std::vector<char*> pointers(std::vector<std::string>& strings);

// A sanitizer build's children must report the way the parent does.
void add_sanitizer_settings(std::vector<std::string>& env);

ExitStatus decode_wait_status(int raw);

}  // namespace e2e
