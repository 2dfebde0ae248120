#pragma once
// A batch printed label by label, as the label programs print: one job
// per label on the printer stream, the first failure ending the run.
#include <cstddef>
#include <functional>
#include <ostream>

#include "label/glyphs.hpp"
#include "print/printer.hpp"
#include "sheets/label_feed.hpp"

namespace tagsmith::sheets {

// The exit status: 0, or 1 after a label that was not printed (the labels
// printed before it are told).
// `feed` gives the `total` labels to the sink it is given, in order.
int print_batch(const std::function<void(const LabelSink&)>& feed, std::size_t total,
                PrinterStream& printer, std::ostream& out, std::ostream& err);

}  // namespace tagsmith::sheets
