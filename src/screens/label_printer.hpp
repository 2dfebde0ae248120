#pragma once
#include "label/glyphs.hpp"
#include "print/printer.hpp"

namespace tagsmith {

// Where a label program's labels go and the frame they are drawn in, both
// chosen by the program's main and handed down to the address list.
struct LabelPrinter {
  PrinterStream& stream;
  const GlyphSet& glyphs;
};

}  // namespace tagsmith
