#pragma once
// How long a printer may go without taking data, and how long the print
// service may take over one label, before the user is told.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

constexpr std::chrono::seconds kDefaultPrinterTimeout{30};
// The figures TAGSMITH_PRINTER_TIMEOUT may hold, in seconds.
inline constexpr const char* kTimeoutRange = "from 0.1 to 86400";

// A plain decimal number of seconds (fractions allowed) from 0.1 to one
// day; anything else (a sign, an exponent, a unit, nan) is empty.
std::optional<std::chrono::milliseconds> parse_timeout(std::string_view text);

// TAGSMITH_PRINTER_TIMEOUT when it holds a figure parse_timeout takes,
// otherwise the default.
std::chrono::milliseconds printer_timeout();
// "30 s", or "1500 ms" for a figure that is not whole seconds.
std::string timeout_text(std::chrono::milliseconds time);

}  // namespace tagsmith
