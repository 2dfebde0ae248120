#pragma once
// A run's addresses, checked whole before anything is drawn or printed:
// entries of add.dta, or a CSV batch read once to check every row.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "book_edits/actions.hpp"
#include "label/glyphs.hpp"
#include "label_runs/run_request.hpp"
#include "result/result.hpp"
#include "sheets/csv_batch.hpp"
#include "sheets/label_feed.hpp"
#include "sheets/label_sources.hpp"
#include "sheets/ranges.hpp"
#include "stock/stock.hpp"

namespace tagsmith::runs {

struct Run {
  sheets::LabelRun entries;  // the entries, or only the header of a CSV batch
  std::unique_ptr<sheets::CsvBatch> csv;
  int copies = 1;
  bool collate = false;
  std::size_t labels = 0;
};

// Sees each label of a CSV file in the checking pass, and may find fault
// with it; or adds to how the file is read.
using RowCheck = std::function<std::optional<std::string>(const sheets::CsvLabel&)>;
using Reading = std::function<void(book::CsvSettings&)>;

// The run, or why it cannot go: a wrong choice of entries and rows, or
// the file's problems (told before the failure). Warnings are told.
Result<Run> checked_run(const RunRequest& request, sheets::LineKind kind, RunProgress& progress,
                        const Tell& tell, RowCheck check_row = {}, const Reading& reading = {});

// Each label of the run in order, until `sink` says stop; why the CSV
// file could not be read again, if it could not.
Result<> feed(Run& run, const GlyphSet& glyphs, const sheets::LabelSink& sink);

// Each CSV row's copies: together (1 1 2 2), or in sets (1 2 1 2).
std::optional<std::string> each_copy(Run& run,
                                     const std::function<bool(const sheets::CsvLabel&)>& take);

// Too small a stock for the widest label is refused before anything is drawn.
Result<> check_readable(Run& run, const GlyphSet& glyphs, const stock::Stock& stock);

// --rows, --pages: numbers from 1 and ranges of them; `option` names it
// in the refusal.
Result<sheets::Ranges> ranges_of(const std::string& option, const std::string& text);

// A wrong use of the command: status 2.
tl::unexpected<Error> wrong_use(std::string message);

}  // namespace tagsmith::runs
