#pragma once
// What a library's command did, told: its output on standard output, its
// notes on standard error as "tagsmith: ..." lines; a refusal becomes the
// companion's failure, with the lines it told before it first.
#include <iostream>
#include <string>
#include <utility>

#include "book_edits/actions.hpp"
#include "companion/commands.hpp"
#include "result/result.hpp"

namespace tagsmith::cli {

// One note or warning, told now.
void tell(const std::string& line);

// `output_must_arrive`: a write to standard output that fails, fails the command.
void finish(const Result<book::Report>& outcome, bool output_must_arrive = false);

// The value, or the failure thrown once what was told before it is told.
template <class T>
T value_or_fail(Result<T> outcome) {
  if (!outcome) {
    for (const std::string& line : outcome.error().told) tell(line);
    throw Failure(outcome.error());
  }
  if constexpr (!std::is_void_v<T>) return std::move(*outcome);
}

}  // namespace tagsmith::cli
