/*
 * Feeds a label to a printer stream without ending it.
 */
#include "print/printer.hpp"

namespace tagsmith {

void put_label(PrinterStream& printer, std::string_view label) {
  for (const char byte : label) printer.put(static_cast<std::uint8_t>(byte));
}

}  // namespace tagsmith
