#include "book_edits/print_labels.hpp"

#include <cstdint>
#include <exception>
#include <optional>

#include "book_edits/book_files.hpp"
#include "book_edits/entries.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "text/plural.hpp"
#include "unicode/cp437_text.hpp"

namespace tagsmith::book {
namespace {

// A delivery that throws failed like any other: the run stops and says so.
Delivery deliver(PrinterStream& printer) {
  try {
    return printer.deliver_label();
  } catch (const std::exception& e) {
    return tl::unexpected(not_printed(e.what()));
  }
}

// "entry 2 (2 labels), entry 3 (1 label)"
std::string printed_so_far(const std::vector<std::pair<int, int>>& printed) {
  std::string out;
  for (const auto& [n, count] : printed) {
    if (!out.empty()) out += ", ";
    out += "entry " + std::to_string(n) + " (" +
           text::count_of(static_cast<std::size_t>(count), "label", "labels") + ")";
  }
  return out.empty() ? "none" : out;
}

// add.dta as it is when a label is printed: the entry must still be the
// address it was when the command began (its first line), or nothing more
// is printed.
std::optional<std::string> entry_now(const AddressFile& began, int n, AddressFile& now, bool utf8) {
  now = load_addresses();
  const auto i = static_cast<std::size_t>(n) - 1;
  const std::string was = display_text(line_text(began.entries[i].line1), utf8);
  if (i < now.entries.size() && now.entries[i].line1 == std::string(began.entries[i].line1)) {
    return std::nullopt;
  }
  return "entry " + std::to_string(n) + " was " + was + " when the command began; " + kAddressFile +
         " now holds " +
         (i < now.entries.size() ? display_text(line_text(now.entries[i].line1), utf8) + " there"
                                 : "no entry " + std::to_string(n));
}

Result<Report> print_steps(Report& report, const PrintRequest& request, PrinterStream& printer,
                           bool utf8) {
  const AddressFile book = load_addresses();
  for (const auto& note : book.notes) report.told.push_back("note: " + note);
  for (int n : request.numbers) {
    if (const auto named = check_entry(n, book.entries.size()); !named) {
      return report.refused(named.error().message + "; nothing was printed");
    }
  }
  if (request.copies < 1) {
    return report.refused("the number of copies must be 1 or more; nothing was printed");
  }
  if (const auto warning = missing_header()) report.told.push_back("warning: " + *warning);
  const AddressRecord header = load_header();
  const GlyphSet& glyphs = request.single ? single_line_glyphs : double_line_glyphs;
  std::vector<std::pair<int, int>> printed;
  // Jobs the service had not printed yet when it was last asked.
  std::vector<std::string> on_its_way;
  AddressFile now;
  for (int n : request.numbers) {
    printed.emplace_back(n, 0);
    for (int copy = 1; copy <= request.copies; ++copy) {
      // A label that fails is told first, then the failure: what was
      // printed before it.
      if (const auto changed = entry_now(book, n, now, utf8)) {
        if (printed.back().second == 0) printed.pop_back();
        report.told.push_back(*changed + "; the label was not printed");
        return report.refused("printed before it: " + printed_so_far(printed) +
                              "; nothing more was sent");
      }
      // The width depends on the entries before this one, as it does when
      // the label is chosen from the address list.
      printer.put(label_of(glyphs, now.entries.data(), header, n - 1));
      const Delivery delivered = deliver(printer);
      if (!delivered && delivered.error().fate == LabelOutcome::on_its_way) {
        on_its_way.push_back(delivered.error().why);
      } else if (!delivered) {
        const UndeliveredLabel& news = delivered.error();
        if (printed.back().second == 0) printed.pop_back();
        const std::string label = "the label of entry " + std::to_string(n) + " (copy " +
                                  std::to_string(copy) + " of " + std::to_string(request.copies) +
                                  ")";
        report.told.push_back(news.what == kNotPrinted ? label + " was not printed: " + news.why
                                                       : label + ": " + news.what + " " + news.why);
        const bool printed_known = on_its_way.empty() && !printer.delivered_to();
        return report.refused(std::string(printed_known ? "printed" : "sent") +
                              " before it: " + printed_so_far(printed) + "; nothing more was sent");
      }
      ++printed.back().second;
    }
  }
  if (const auto to = printer.delivered_to()) {
    // Not "printed": a pipe's reader may never print them.
    report.out = to->verb + " " + printed_so_far(printed) + " " + to->where +
                 (to->fate.empty() ? "" : "; " + to->fate) + ".\n";
    return report;
  }
  if (on_its_way.empty()) {
    report.out = "Printed " + printed_so_far(printed) + printer.sent_as() + ".\n";
    return report;
  }
  // Not "printed": the service had not said so.
  report.out = "Sent " + printed_so_far(printed) +
               " to the print service; not yet printed when tagsmith stopped looking: ";
  for (std::size_t i = 0; i < on_its_way.size(); ++i) {
    report.out += (i > 0 ? "; " : "") + on_its_way[i];
  }
  report.out += ".\n";
  return report;
}

}  // namespace

Result<Report> print_labels(const PrintRequest& request, PrinterStream& printer, bool utf8) {
  return guarded([&](Report& report) { return print_steps(report, request, printer, utf8); });
}

}  // namespace tagsmith::book
