/*
 * Chooses where labels go: straight to a descriptor the program was started with, or through the
 * print service.
 */
#include "print/cups/open_printer.hpp"

#include <fcntl.h>

#include <utility>

#include "print/cups/cups_printer.hpp"
#include "print/fd_printer.hpp"

namespace tagsmith {

std::unique_ptr<PrinterStream> open_printer_stream(const PrintSettings& settings,
                                                   PasswordPrompt ask) {
  if (open_for_writing(kPrinterFd)) {
    ::fcntl(kPrinterFd, F_SETFD, FD_CLOEXEC);
    return std::make_unique<FdPrinter>(kPrinterFd, settings.timeout, settings.stop);
  }
  // The password prompt is handed over only here; the descriptor path has no use for it.
  return std::make_unique<CupsPrinter>(settings, std::move(ask));
}

}  // namespace tagsmith
