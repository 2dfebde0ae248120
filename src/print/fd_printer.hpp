#pragma once
#include <memory>

#include "print/printer.hpp"

namespace tagsmith {

// A printer stream on an open file descriptor (a device, a file, a pipe):
// every byte is written at once, and a failed write does not stop the rest.
class FdPrinter final : public PrinterStream {
 public:
  explicit FdPrinter(int fd) : fd_(fd) {}
  void put(std::uint8_t byte) override;
  std::optional<std::string> end_label() override;

 private:
  int fd_;
  int error_ = 0;
};

// True when descriptor fd is open for writing.
bool open_for_writing(int fd);

// The program's printer: descriptor 4 when it is open for writing,
// otherwise the print service's default destination.
std::unique_ptr<PrinterStream> open_printer_stream();

}  // namespace tagsmith
