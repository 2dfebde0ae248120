#pragma once
// Numbers on the command line are plain decimal. Left to itself, CLI11 reads
// "010" as octal, "0x1F" as hex and "1e2" as a hundred: `delete 010` would
// delete entry 8.
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class Validator;
}

namespace tagsmith::cli {

// Why text is not a whole number written in decimal digits alone (no sign,
// leading zero, point, exponent or space), or is larger than `max`.
std::optional<std::string> whole_number_problem(std::string_view text, long max);
// The same for a number that may have a decimal point and digits after it,
// and, where `signed_` is set, a leading minus.
std::optional<std::string> decimal_number_problem(std::string_view text, bool signed_);

// The checks above as CLI11 validators, run before CLI11 converts the text.
CLI::Validator whole_number(long max = 2147483647L);
CLI::Validator decimal_number(bool signed_ = false);

}  // namespace tagsmith::cli
