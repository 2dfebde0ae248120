#pragma once
// Counts in messages: "1 label", "2 labels".
#include <cstddef>
#include <string>
#include <string_view>

namespace tagsmith::text {

// The number, a blank, and `one` for 1 or `many` for any other number.
std::string count_of(std::size_t n, std::string_view one, std::string_view many);

}  // namespace tagsmith::text
