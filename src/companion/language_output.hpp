#pragma once
// Labels written in a label printer's language (-f zpl|epl|tspl, or -o
// label.zpl): the language of the format, and the printer's resolution.
#include <optional>

#include "companion/output_file.hpp"
#include "print/print_format.hpp"
#include "raster/languages.hpp"

namespace tagsmith::cli {

std::optional<raster::Language> language_of(Format format);
// The file format of a label printer's language (zpl, epl, tspl).
Format format_of(PrintFormat language);

// The dots an inch of a label printer: --dpi when given (203, 300 or 600,
// else a Misuse), else 203.
int head_dpi(double dpi, bool given);

}  // namespace tagsmith::cli
