/*
 * Runs a feed of labels through a printer stream, ending a job after each label so that a failure
 * can be pinned to one of them. The feed drives the loop by calling the sink; the sink's false
 * asks it to stop, and `failed` carries the outcome past the feed, which returns nothing.
 */
#include "sheets/batch_print.hpp"

#include <string>

#include "text/plural.hpp"

namespace tagsmith::sheets {
int print_batch(const std::function<void(const LabelSink&)>& feed, std::size_t total,
                PrinterStream& printer, std::ostream& out, std::ostream& err) {
  std::size_t printed = 0;
  bool failed = false;
  feed([&](const BatchLabel& label) {
    printer.put(label.label);
    if (const auto ended = printer.end_label(); !ended) {
      // `printed` counts finished labels only: after four good ones the failure names label 5 and
      // tells of 4 before it.
      err << "tagsmith: label " << printed + 1 << " of " << total << " (address "
          << label.address + 1 << ") was not printed: " << ended.error().message << "\n"
          << "tagsmith: " << text::count_of(printed, "label", "labels")
          << (printer.delivered_to() ? " sent" : " printed")
          << " before it; nothing more was sent\n";
      failed = true;
      return false;
    }
    ++printed;
    return true;
  });
  if (failed) return 1;
  if (const auto to = printer.delivered_to()) {
    out << to->verb << " " << text::count_of(printed, "label", "labels") << " " << to->where
        << (to->fate.empty() ? "" : "; " + to->fate) << ".\n";
    return 0;
  }
  out << "Printed " << text::count_of(printed, "label", "labels") << printer.sent_as() << ".\n";
  return 0;
}

}  // namespace tagsmith::sheets
