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

std::optional<LabelNews> prn_deliver_label() {
  PrinterStream* printer = platform().printer;
  if (printer == nullptr) return LabelNews{kNotPrinted, "no printer is set up"};
  return printer->deliver_label();
}

}  // namespace tagsmith
