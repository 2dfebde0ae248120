/*
 * Prints a run one label at a time, asking how each label ended before the next is started. The
 * given stream is installed as the platform's printer for the whole batch, so print_label finds it
 * without being passed it.
 */
#include "tagsmith/sheets/batch_print.hpp"

#include <cstdint>
#include <string>

#include "label/label.hpp"
#include "platform/platform.hpp"

namespace tagsmith::sheets {
namespace {

Platform with_printer(PrinterStream& printer) {
  Platform p = platform();
  p.printer = &printer;
  return p;
}

std::string labels(std::size_t n) { return std::to_string(n) + (n == 1 ? " label" : " labels"); }

}  // namespace

int print_batch(const LabelRun& run, const GlyphSet& glyphs, PrinterStream& printer,
                std::ostream& out, std::ostream& err) {
  const ScopedPlatform installed(with_printer(printer));
  for (std::size_t i = 0; i < run.order.size(); ++i) {
    print_label(glyphs, run.records.data(), &run.header, static_cast<std::int16_t>(run.order[i]));
    // With 5 labels and i = 2 at the failure, the message names label 3 of 5 and tells of 2
    // printed before it. run.order counts addresses from 0, the message from 1.
    if (const auto reason = prn_end_label()) {
      err << "tagsmith: label " << i + 1 << " of " << run.order.size() << " (address "
          << run.order[i] + 1 << ") was not printed: " << *reason << "\n"
          << "tagsmith: " << labels(i) << " printed before it; nothing more was sent\n";
      return 1;
    }
  }
  out << "Printed " << labels(run.order.size()) << ".\n";
  return 0;
}

}  // namespace tagsmith::sheets
