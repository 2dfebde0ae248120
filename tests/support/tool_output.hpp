#pragma once
// A fixed shell command on files of the test's own (pdftotext, pdfinfo and
// the like): what it wrote on standard output, and how it ended.
#include <string>

namespace testing_support {

struct ToolOutput {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string out;
};

ToolOutput run_tool(const std::string& command);

}  // namespace testing_support
