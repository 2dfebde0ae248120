#pragma once
// A book command's outcome told on two streams as the companion tells it:
// its output, then each note and the failure as "tagsmith: " lines, the
// failure's details indented under it. Returns the companion's exit status.
#include <ostream>

#include "book_edits/actions.hpp"

namespace testing_support {

struct BookStreams {
  std::ostream& out;
  std::ostream& err;
  bool utf8 = true;  // the terminal shows UTF-8; otherwise ASCII stand-ins
};

inline int tell(const tagsmith::Result<tagsmith::book::Report>& outcome, const BookStreams& io) {
  const auto& told = outcome ? outcome->told : outcome.error().told;
  if (outcome) io.out << outcome->out;
  for (const auto& line : told) io.err << "tagsmith: " << line << "\n";
  if (outcome) return io.out.good() ? 0 : 1;
  io.err << "tagsmith: " << outcome.error().message << "\n";
  for (const auto& line : outcome.error().details) io.err << "  " << line << "\n";
  return outcome.error().kind == tagsmith::Error::Kind::wrong_use ? 2 : 1;
}

}  // namespace testing_support
