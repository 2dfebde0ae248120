#pragma once
// Whether a print destination is sent the printer's own bytes or a PDF of
// the label. A raw queue passes bytes to an ESC/P printer unread; a queue
// with a driver, or a driverless printer, prints PDF and would turn ESC/P
// into garbage.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith {

enum class PrintFormat { automatic, raw, pdf };

// TAGSMITH_PRINT_FORMAT: auto, raw or pdf, in any case; nothing for
// anything else.
std::optional<PrintFormat> parse_print_format(std::string_view text);

// What the print service says of a destination.
struct DestinationFacts {
  std::string name;
  std::string make_and_model;        // printer-make-and-model
  std::vector<std::string> formats;  // document-format-supported
};

// The scheduler's name for a queue without a driver.
inline constexpr const char* kRawModel = "Local Raw Printer";

// raw or pdf, never automatic. A destination that neither is a raw queue
// nor takes PDF gets the bytes, as every destination did before.
PrintFormat format_for(PrintFormat setting, const DestinationFacts& facts);

}  // namespace tagsmith
