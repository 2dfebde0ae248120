#pragma once
// Runs a program as a shell command would: no terminal, standard input
// from a file (or nothing), standard output and error captured. Every
// program a test runs to its end goes through run_command; a server left
// running beside the test is a RunningCommand.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"

namespace testing_support {

struct CommandResult {
  ExitStatus status;
  std::string out;
  std::string err;
  long peak_kb = 0;  // the program's largest resident set
};

struct Command {
  std::string program;
  std::vector<std::string> args;
  std::string cwd;         // working directory; also HOME
  std::string stdin_path;  // empty: /dev/null
  std::string lang = "C.UTF-8";
  std::vector<std::string> env;  // more NAME=value settings, ahead of the usual ones
  // Descriptor 4: this file, created or emptied; otherwise closed.
  std::optional<std::string> fd4_path;
  // A file size limit (RLIMIT_FSIZE, bytes): writes past it fail.
  std::optional<rlim_t> file_size_limit;
};

// Killed when it has not ended within `timeout`, which err then tells.
CommandResult run_command(const Command& command,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A program left running (a server), its standard output and error added
// to `log_path`; ended with SIGTERM when the handle goes.
class RunningCommand {
 public:
  RunningCommand(const Command& command, const std::string& log_path);
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // True once it has ended by itself.
  bool ended();
  // Waits at most `timeout` for it to end by itself.
  bool ended_within(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
};

}  // namespace testing_support
