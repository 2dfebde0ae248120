#include "print/printer.hpp"

namespace tagsmith {
namespace {
PrinterStream* g_printer = nullptr;
}

PrinterStream* install_printer(PrinterStream* printer) {
  PrinterStream* previous = g_printer;
  g_printer = printer;
  return previous;
}

void prn_put(std::uint8_t byte) {
  if (g_printer != nullptr) g_printer->put(byte);
}

std::optional<std::string> prn_end_label() {
  if (g_printer == nullptr) return "no printer is set up";
  return g_printer->end_label();
}

std::optional<LabelNews> prn_deliver_label() {
  if (g_printer == nullptr) return LabelNews{kNotPrinted, "no printer is set up"};
  return g_printer->deliver_label();
}

}  // namespace tagsmith
