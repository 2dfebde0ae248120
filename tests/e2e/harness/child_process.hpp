#pragma once
// What every program a test starts shares: argv/envp from strings, the
// usual environment, the child's set-up between fork and exec, the wait
// status decoded.
#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"

namespace testing_support {

// Pointers into `strings`, ended by a null, as execve takes them.
std::vector<char*> pointers(std::vector<std::string>& strings);

// PATH, HOME (the program's folder), LANG, and the sanitizer settings of
// this process: a sanitizer build's children must report the way it does.
std::vector<std::string> usual_environment(const std::string& home, const std::string& lang);

// In the child, between fork and exec (only async-signal-safe calls):
// puts `printer` (or nothing) on descriptor 4 and closes every other
// descriptor above 2.
void put_on_descriptor_4(int printer);

// In the child: signals back to their defaults, the folder, the file size
// limit, then the program; ends the child when any of it fails.
[[noreturn]] void exec_program(const char* program, char** argv, char** envp, const char* cwd,
                               const std::optional<rlim_t>& file_size_limit);

ExitStatus decode_wait_status(int raw);

}  // namespace testing_support
