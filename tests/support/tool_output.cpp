/*
 * Runs a shell command and collects its standard output and exit status.
 */
#include "support/tool_output.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

ToolOutput run_tool(const std::string& command) {
  ToolOutput result;
  // NOLINTNEXTLINE(cert-env33-c): fixed commands on files of our own
  FILE* pipe = ::popen(command.c_str(), "r");
  // The result still holds status -1 and no output here.
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // Output is read to its end first, so the command cannot block on a full pipe.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
