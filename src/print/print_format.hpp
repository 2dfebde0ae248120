#pragma once
// Whether a print destination is sent the printer's own bytes, a PDF of
// the label, or the label as a picture in a label printer's language. A
// raw queue passes bytes to an ESC/P printer unread; a queue with a
// driver, or a driverless printer, prints PDF and would turn ESC/P into
// garbage; a thermal label printer reads ZPL, EPL or TSPL.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith {

enum class PrintFormat { automatic, raw, pdf, zpl, epl, tspl };

bool is_label_language(PrintFormat format);
// As people are told it: "ESC/P", "PDF", "ZPL", "EPL", "TSPL".
const char* format_title(PrintFormat format);

// TAGSMITH_PRINT_FORMAT: auto, raw, pdf, zpl, epl or tspl, in any case;
// nothing for anything else.
std::optional<PrintFormat> parse_print_format(std::string_view text);

// A size of paper a destination takes, in hundredths of a millimetre as
// IPP gives them; a range where it takes any size within.
struct MediaSize {
  int width_min = 0, width_max = 0;
  int height_min = 0, height_max = 0;
};

// What the print service says of a destination.
struct DestinationFacts {
  std::string name;
  std::string make_and_model;        // printer-make-and-model
  std::vector<std::string> formats;  // document-format-supported
  std::string device_id;             // printer-device-id: "MFG:Zebra;CMD:ZPL;..."
  int dpi = 0;                       // printer-resolution-default, 0 when not told
  std::vector<std::string> media;    // media-supported (PWG names)
  std::vector<MediaSize> sizes;      // media-size-supported and media-col-database
  std::vector<std::string> media_ready;
};

// The label printer language a destination tells of itself: its device
// ID's command set (CMD:ZPL), else its make and model ("Zebra ZPL Label
// Printer", "Zebra EPL2 Label Printer", "TSC ..."); automatic when neither.
PrintFormat told_language(const DestinationFacts& facts);

// The scheduler's name for a queue without a driver.
inline constexpr const char* kRawModel = "Local Raw Printer";

// raw or pdf, never automatic. A destination that neither is a raw queue
// nor takes PDF gets the bytes, as every destination did before.
PrintFormat format_for(PrintFormat setting, const DestinationFacts& facts);

// What a destination is sent, and at what resolution for a label printer.
struct FormatChoice {
  PrintFormat format = PrintFormat::raw;  // never automatic
  int dpi = 203;
};

// `setting` (TAGSMITH_PRINT_FORMAT) when it is not auto; else `queue`'s
// own (the printer's table in the stock file); else the language the
// destination tells; else as format_for. The resolution is `queue_dpi`
// when given, else the destination's own where it is a print head's, else
// 203.
FormatChoice choose_format(PrintFormat setting, PrintFormat queue, int queue_dpi,
                           const DestinationFacts& facts);

}  // namespace tagsmith
