#pragma once
// Outside text (an error string, a user or server name) shown on the
// console as plain printable ASCII.
#include <cstddef>
#include <string>
#include <string_view>

namespace tagsmith::text {

// Each byte outside 0x20-0x7E as '?', cut to `width` bytes.
std::string printable(std::string_view text, std::size_t width);

}  // namespace tagsmith::text
