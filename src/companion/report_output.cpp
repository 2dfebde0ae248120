/*
 * Prints a command's outcome in a fixed order: its output goes first, then its notes, and a failed
 * result is thrown as a Failure only after its notes are told.
 */
#include "companion/report_output.hpp"

namespace tagsmith::cli {

void tell(const std::string& line) { std::cerr << "tagsmith: " << line << '\n'; }

void finish(const Result<book::Report>& outcome, bool output_must_arrive) {
  if (outcome) std::cout << outcome->out;
  const bool arrived = std::cout.good();
  for (const auto& line : outcome ? outcome->told : outcome.error().told) tell(line);
  std::cout.flush();
  if (!outcome) throw Failure(outcome.error());
  if (output_must_arrive && !arrived) throw Failure::reported(1);
}

}  // namespace tagsmith::cli
