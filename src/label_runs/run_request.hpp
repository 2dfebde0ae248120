#pragma once
// What a run of labels is asked to be, as plain values: the entries or the
// CSV file, the layout, the stock cells and pages. The command line fills
// it from its options; the runs check it against the files.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "book_edits/actions.hpp"
#include "result/result.hpp"

namespace tagsmith::runs {

struct RunRequest {
  std::vector<int> entries;  // numbers of add.dta's entries, in the order given
  int copies = 1;            // of each entry or row
  bool single = false;       // the single-line frame of tagsmt3
  std::string csv;           // a CSV file instead of entries ("-": standard input)
  // How the CSV file is read (with a mapping's barcode): asked for where
  // the run needs it, so that what is wrong with it is told in its turn.
  std::function<Result<book::CsvInput>()> csv_input = [] { return Result<book::CsvInput>(); };
  std::string layout = "framed";  // framed, address, shipping, return or a design's name
  std::string stock_file;         // where designs are kept (the stock file when empty)
  int start = 1;                  // the cell of the first sheet, from 1
  std::string barcode;            // a template of the CSV file's columns
  int barcode_line = 0;           // or a line of the address, from 1
  std::string symbology = "code128";
  std::string rows;   // rows of the CSV file: 1-50,60
  std::string sort;   // a template the CSV rows are sorted by
  std::string pages;  // sheets of the run: 2-4
  bool dry_run = false;
  bool collate = false;  // copies in sets, not together
};

// How far a long run is, for a progress line.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  virtual void checked(std::size_t rows) = 0;
  // The labels of the run to come.
  virtual void drawing(std::size_t total) = 0;
  virtual void drawn(std::size_t labels, int sheets) = 0;
  virtual void printed(std::size_t labels) = 0;
  virtual void done() = 0;
};

// What a run tells as it goes (warnings, skipped rows), a line at a time
// in the form of a report's told lines: "warning: ...".
using Tell = std::function<void(const std::string&)>;

}  // namespace tagsmith::runs
