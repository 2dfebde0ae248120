#pragma once
// A batch printed label by label, as the label programs print: one job
// per label on the printer stream, the first failure ending the run.
#include <ostream>

#include "label/glyphs.hpp"
#include "print/printer.hpp"
#include "tagsmith/sheets/label_sources.hpp"

namespace tagsmith::sheets {

// The exit status: 0, or 1 after a label that was not printed (the labels
// printed before it are told).
int print_batch(const LabelRun& run, const GlyphSet& glyphs, PrinterStream& printer,
                std::ostream& out, std::ostream& err);

}  // namespace tagsmith::sheets
