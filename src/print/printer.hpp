#pragma once
// The printer stream: where the bytes of a label go, one label at a time.
#include <cstdint>
#include <optional>
#include <string>

namespace tagsmith {

class PrinterStream {
 public:
  virtual ~PrinterStream() = default;
  // One byte of the label, passed on unchanged.
  virtual void put(std::uint8_t byte) = 0;
  // The label is complete: deliver it. Returns why it could not be, if so.
  virtual std::optional<std::string> end_label() = 0;
};

// The label bytes go to the platform's printer stream.
void prn_put(std::uint8_t byte);
std::optional<std::string> prn_end_label();

}  // namespace tagsmith
