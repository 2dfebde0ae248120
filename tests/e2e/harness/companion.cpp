/*
 * Turns a CompanionRun into a Command and hands it to run_command, which gives back the result.
 */
#include "e2e/harness/companion.hpp"

#include <utility>

namespace testing_support {

CommandResult tagsmith(const TempDir& dir, std::vector<std::string> args, const CompanionRun& run) {
  Command command;
  command.program = TAGSMITH_PATH;
  if (!run.through.empty()) {
    command.program = run.through.front();
    // With through {"a", "b"} and args {"list"}, program a is given b, tagsmith's path and list.
    command.args.assign(run.through.begin() + 1, run.through.end());
    command.args.emplace_back(TAGSMITH_PATH);
  }
  command.args.insert(command.args.end(), args.begin(), args.end());
  command.cwd = dir.path();
  command.stdin_path = run.stdin_path;
  command.env = run.env;
  command.fd4_path = run.fd4_path;
  return run_command(command, run.timeout);
}

}  // namespace testing_support
