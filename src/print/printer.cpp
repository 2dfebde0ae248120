#include "print/printer.hpp"

#include "platform/platform.hpp"

namespace tagsmith {

void prn_put(std::uint8_t byte) {
  if (PrinterStream* printer = platform().printer) printer->put(byte);
}

std::optional<std::string> prn_end_label() {
  PrinterStream* printer = platform().printer;
  if (printer == nullptr) return "no printer is set up";
  return printer->end_label();
}

}  // namespace tagsmith
