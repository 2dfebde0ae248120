#pragma once
#include <memory>

#include "print/cups/cups_password.hpp"
#include "print/print_settings.hpp"
#include "print/printer.hpp"

namespace tagsmith {

// The program's printer: descriptor 4 when it is open for writing,
// otherwise the print service's default destination, whose password
// questions go to `ask` (none: no password is given).
std::unique_ptr<PrinterStream> open_printer_stream(const PrintSettings& settings,
                                                   PasswordPrompt ask = {});

}  // namespace tagsmith
