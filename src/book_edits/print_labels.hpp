#pragma once
// Labels of chosen entries, through the printer the label programs use.
#include <vector>

#include "book_edits/actions.hpp"
#include "print/printer.hpp"

namespace tagsmith::book {

struct PrintRequest {
  std::vector<int> numbers;  // entries, in the order given
  int copies = 1;            // of each entry, one after another
  bool single = false;       // tagsmt3's single-line frame
};

// Each label is one job on `printer`; the first that fails stops the run,
// refused with the labels that were printed told.
Result<Report> print_labels(const PrintRequest& request, PrinterStream& printer, bool utf8);

}  // namespace tagsmith::book
