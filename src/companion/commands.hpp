#pragma once
// The companion's subcommands, one group to a file; main() adds each group.
#include <stdexcept>
#include <string>

#include "result/result.hpp"

namespace CLI {
class App;
}

namespace tagsmith::cli {

// A command that cannot do what it was asked: its message on standard error
// (with the problems under it, if any), status 1. The one failure of the
// companion; main() tells it and ends.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& what, int status = 1)
      : std::runtime_error(what), status_(status) {}
  // A library's refusal: its message with the lines under it, the status
  // by its kind (what it told before it is the caller's to tell first).
  explicit Failure(const Error& error)
      : Failure(with_details(error), error.kind == Error::Kind::wrong_use ? 2 : 1) {}
  // A command that has already told on standard error what went wrong
  // (several lines, or notes before it): only its status is left.
  static Failure reported(int status) { return Failure("", status); }
  bool already_reported() const { return *what() == '\0'; }
  int status() const { return status_; }

 private:
  static std::string with_details(const Error& error) {
    std::string text = error.message;
    for (const auto& line : error.details) text += "\n  " + line;
    return text;
  }
  int status_;
};

// A wrong use of the command (an option or argument it cannot take):
// status 2, as for the options the parser refuses.
class Misuse : public Failure {
 public:
  explicit Misuse(const std::string& what) : Failure(what, 2) {}
};

// render, preview
void add_render_commands(CLI::App& app);

}  // namespace tagsmith::cli
