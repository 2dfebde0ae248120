#pragma once
// The companion run as a shell command would run it, in a test's folder:
// the one way the end-to-end tests start tagsmith to its end.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

// What a run changes from the usual one (no input, no descriptor 4, 20 s).
struct CompanionRun {
  std::vector<std::string> env{};  // more NAME=value settings
  std::string stdin_path{};        // empty: /dev/null
  std::optional<std::string> fd4_path{};
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  // A program it is started through, with that program's arguments
  // (/usr/bin/setpriv --reuid=...); empty: started itself.
  std::vector<std::string> through{};
};

// `tagsmith ARGS...` in `dir` (also its HOME).
CommandResult tagsmith(const TempDir& dir, std::vector<std::string> args,
                       const CompanionRun& run = {});

}  // namespace testing_support
