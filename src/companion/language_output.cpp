/*
 * Translates between output formats and label printers' languages, and settles the resolution such
 * a printer is drawn at.
 */
#include "companion/language_output.hpp"

#include <cmath>

#include "companion/commands.hpp"

namespace tagsmith::cli {

std::optional<raster::Language> language_of(Format format) {
  switch (format) {
    case Format::zpl: return raster::Language::zpl;
    case Format::epl: return raster::Language::epl;
    case Format::tspl: return raster::Language::tspl;
    default: return std::nullopt;
  }
}

// Whatever is neither epl nor tspl comes out as zpl.
Format format_of(PrintFormat language) {
  switch (language) {
    case PrintFormat::epl: return Format::epl;
    case PrintFormat::tspl: return Format::tspl;
    default: return Format::zpl;
  }
}

int head_dpi(double dpi, bool given) {
  if (!given) return raster::kDefaultDpi;
  const int whole = static_cast<int>(std::lround(dpi));
  // A fraction is refused by the first test: 203.5 rounds to 204, which differs from the value
  // given.
  if (whole != dpi || !raster::is_head_dpi(whole)) {
    throw Misuse("a label printer prints at 203, 300 or 600 dpi, not " +
                 std::to_string(static_cast<int>(std::lround(dpi))) + " (--dpi)");
  }
  return whole;
}

}  // namespace tagsmith::cli
