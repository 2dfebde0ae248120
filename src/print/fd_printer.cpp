#include "print/fd_printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "print/cups_printer.hpp"

namespace tagsmith {

constexpr int kPrinterFd = 4;

void FdPrinter::put(std::uint8_t byte) {
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (error_ == 0) error_ = n < 0 ? errno : EIO;
    return;
  }
}

std::optional<std::string> FdPrinter::end_label() {
  if (error_ == 0) return std::nullopt;
  std::string reason = std::string("writing to the printer failed: ") + std::strerror(error_);
  error_ = 0;
  return reason;
}

bool open_for_writing(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int mode = flags & O_ACCMODE;
  return mode == O_WRONLY || mode == O_RDWR;
}

std::unique_ptr<PrinterStream> open_printer_stream() {
  if (open_for_writing(kPrinterFd)) {
    ::fcntl(kPrinterFd, F_SETFD, FD_CLOEXEC);
    return std::make_unique<FdPrinter>(kPrinterFd);
  }
  return std::make_unique<CupsPrinter>();
}

}  // namespace tagsmith
