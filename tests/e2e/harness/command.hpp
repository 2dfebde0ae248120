#pragma once
// Runs a program as a shell command would: no terminal, standard input
// from a file (or nothing), standard output and error captured.
#include <chrono>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"

namespace e2e {

struct CommandResult {
  ExitStatus status;
  std::string out;
  std::string err;
};

struct Command {
  std::string program;
  std::vector<std::string> args;
  std::string cwd;         // working directory; also HOME
  std::string stdin_path;  // empty: /dev/null
  std::string lang = "C.UTF-8";
  std::vector<std::string> env;  // more NAME=value settings, ahead of the usual ones
};

CommandResult run_command(const Command& command,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace e2e
