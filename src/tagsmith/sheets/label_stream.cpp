/*
 * Runs print_label against a printer that only gathers bytes in a string, by putting that printer
 * into a copy of the current platform for the length of the call.
 */
#include "tagsmith/sheets/label_stream.hpp"

#include "label/label.hpp"
#include "platform/platform.hpp"
#include "print/printer.hpp"

namespace tagsmith {
namespace {

class CapturePrinter final : public PrinterStream {
 public:
  void put(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  std::optional<std::string> end_label() override { return std::nullopt; }
  std::string bytes;
};

Platform with_printer(PrinterStream& printer) {
  Platform p = platform();
  p.printer = &printer;
  return p;
}

}  // namespace

std::string label_stream(const GlyphSet& glyphs, const AddressRecord* addresses,
                         const AddressRecord* header, std::int16_t chosen) {
  // Declared outside the block so that it outlives the installed platform, which points at it.
  CapturePrinter capture;
  {
    const ScopedPlatform installed(with_printer(capture));
    print_label(glyphs, addresses, header, chosen);
  }
  return std::move(capture.bytes);
}

}  // namespace tagsmith
