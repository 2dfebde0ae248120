#pragma once
// How long a printer may go without taking data, and how long the print
// service may take over one label, before the user is told.
#include <chrono>
#include <string>

namespace tagsmith {

constexpr std::chrono::seconds kDefaultPrinterTimeout{30};

// TAGSMITH_PRINTER_TIMEOUT (seconds, fractions allowed) when it holds a
// positive number, otherwise the default.
std::chrono::milliseconds printer_timeout();
// "30 s", or "1500 ms" for a figure that is not whole seconds.
std::string timeout_text(std::chrono::milliseconds time);

// Ends the program as the key wait does when an ending signal came: throws
// conio::InputEnded. Returns when none came.
void end_if_signalled();

}  // namespace tagsmith
