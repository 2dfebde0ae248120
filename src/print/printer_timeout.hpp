#pragma once
// How long a printer may go without taking data, and how long the print
// service may take over one label, before the user is told.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings.hpp"

namespace tagsmith {

using settings::kDefaultPrinterTimeout;
using settings::kTimeoutRange;  // the figures TAGSMITH_PRINTER_TIMEOUT may hold

// A plain decimal number of seconds (fractions allowed) from 0.1 to one
// day; anything else (a sign, an exponent, a unit, nan) is empty.
std::optional<std::chrono::milliseconds> parse_timeout(std::string_view text);

// "30 s", or "1500 ms" for a figure that is not whole seconds.
std::string timeout_text(std::chrono::milliseconds time);

}  // namespace tagsmith
