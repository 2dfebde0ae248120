#pragma once
// The companion's subcommands, one group to a file; main() adds each group.
#include <stdexcept>

namespace CLI {
class App;
}

namespace tagsmith::cli {

// A command that cannot do what it was asked: one line on standard error,
// status 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// render, preview
void add_render_commands(CLI::App& app);

}  // namespace tagsmith::cli
