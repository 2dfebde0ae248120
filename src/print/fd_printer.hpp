#pragma once
#include <chrono>
#include <string>
#include <utility>

#include "print/printer.hpp"
#include "print/stop_signal.hpp"

namespace tagsmith {

// A printer stream on an open file descriptor (a device, a file, a pipe).
// The label is written whole when it is complete, in as few writes as the
// descriptor takes; a printer that takes no data for the printer timeout
// gets the rest of that label dropped, and the next label starts afresh.
class FdPrinter final : public PrinterStream {
 public:
  FdPrinter(int fd, std::chrono::milliseconds timeout, StopSignal stop = {})
      : fd_(fd), timeout_(timeout), stop_(std::move(stop)) {}
  void put(const Label& label) override { label_ = escp_bytes(label); }
  Result<> end_label() override;
  Delivery deliver_label() override;
  // A write into a pipe or a file says only that it took the bytes.
  std::optional<DeliveredTo> delivered_to() const override;

 private:
  int fd_;
  std::chrono::milliseconds timeout_;
  StopSignal stop_;
  std::string label_;
};

// The printer stream's descriptor, as handle 4 was on the original system.
inline constexpr int kPrinterFd = 4;

// True when descriptor fd is open for writing.
bool open_for_writing(int fd);

}  // namespace tagsmith
