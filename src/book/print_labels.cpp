#include "book/print_labels.hpp"

#include <cstdint>
#include <exception>
#include <optional>

#include "book/book_files.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "platform/platform.hpp"

namespace tagsmith::book {
namespace {

// The label code prints on the platform's printer: ours for the run, the
// console and files as they were.
Platform with_printer(PrinterStream& printer) {
  Platform p = platform();
  p.printer = &printer;
  return p;
}

// A delivery that throws failed like any other: the run stops and says so.
std::optional<LabelNews> deliver() {
  try {
    return prn_deliver_label();
  } catch (const std::exception& e) {
    return LabelNews{kNotPrinted, e.what()};
  }
}

std::string labels(int n) { return std::to_string(n) + (n == 1 ? " label" : " labels"); }

// "entry 2 (2 labels), entry 3 (1 label)"
std::string printed_so_far(const std::vector<std::pair<int, int>>& printed) {
  std::string out;
  for (const auto& [n, count] : printed) {
    if (!out.empty()) out += ", ";
    out += "entry " + std::to_string(n) + " (" + labels(count) + ")";
  }
  return out.empty() ? "none" : out;
}

}  // namespace

int print_labels(const PrintRequest& request, PrinterStream& printer, const Streams& io) {
  const AddressFile book = load_addresses();
  for (int n : request.numbers) {
    if (const auto problem = check_entry(n, book.entries.size())) {
      io.err << "tagsmith: " << *problem << "; nothing was printed\n";
      return 1;
    }
  }
  if (request.copies < 1) {
    io.err << "tagsmith: the number of copies must be 1 or more; nothing was printed\n";
    return 1;
  }
  if (const auto warning = missing_header()) io.err << "tagsmith: warning: " << *warning << "\n";
  const form header = load_header();
  const ScopedPlatform installed(with_printer(printer));
  const GlyphSet& glyphs = request.single ? single_line_glyphs : double_line_glyphs;
  std::vector<std::pair<int, int>> printed;
  for (int n : request.numbers) {
    printed.emplace_back(n, 0);
    for (int copy = 1; copy <= request.copies; ++copy) {
      // The width depends on the entries before this one, as it does when
      // the label is chosen from the address list.
      print_label(glyphs, book.entries.data(), &header, static_cast<std::int16_t>(n - 1));
      if (const auto news = deliver()) {
        if (printed.back().second == 0) printed.pop_back();
        io.err << "tagsmith: the label of entry " << n << " (copy " << copy << " of "
               << request.copies << ")";
        if (news->what == kNotPrinted) {
          io.err << " was not printed: " << news->why << "\n";
        } else {
          io.err << ": " << news->what << " " << news->why << "\n";
        }
        io.err << "tagsmith: printed before it: " << printed_so_far(printed)
               << "; nothing more was sent\n";
        return 1;
      }
      ++printed.back().second;
    }
  }
  io.out << "Printed " << printed_so_far(printed) << ".\n";
  return 0;
}

}  // namespace tagsmith::book
