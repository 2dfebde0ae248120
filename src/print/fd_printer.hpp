#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "print/print_settings.hpp"
#include "print/printer.hpp"

namespace tagsmith {

// A printer stream on an open file descriptor (a device, a file, a pipe).
// The label is written whole when it is complete, in as few writes as the
// descriptor takes; a printer that takes no data for the printer timeout
// gets the rest of that label dropped, and the next label starts afresh.
class FdPrinter final : public PrinterStream {
 public:
  FdPrinter(int fd, std::chrono::milliseconds timeout) : fd_(fd), timeout_(timeout) {}
  void put(std::uint8_t byte) override { label_.push_back(static_cast<char>(byte)); }
  std::optional<std::string> end_label() override;
  std::optional<LabelNews> deliver_label() override;

 private:
  int fd_;
  std::chrono::milliseconds timeout_;
  std::string label_;
};

// True when descriptor fd is open for writing.
bool open_for_writing(int fd);

// The program's printer: descriptor 4 when it is open for writing,
// otherwise the print service's default destination.
std::unique_ptr<PrinterStream> open_printer_stream(const PrintSettings& settings);

}  // namespace tagsmith
