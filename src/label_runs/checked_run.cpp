/*
 * Turns a run request into checked labels and then hands them out in order to whatever prints or
 * draws them. checked_run settles the choice between entry numbers and a CSV file, gathers
 * problems and warnings, and gives a Run only when there are no problems. A Run of entries holds
 * its records and their order in memory, while a CSV Run holds a batch that feed and each_copy
 * read again from the file. checked_run therefore comes first, and a null csv pointer is what
 * tells the later functions that the run is one of entries.
 */
#include "label_runs/checked_run.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "book_edits/book_files.hpp"
#include "render/label_page.hpp"
#include "sheets/sheet_layout.hpp"
#include "stock/placement.hpp"
#include "text/plural.hpp"

namespace tagsmith::runs {
namespace {

// How the CSV file is read: its lines, the barcode's template and the sort key.
Result<book::CsvInput> batch_input(const RunRequest& request) {
  auto read = request.csv_input();
  if (!read) return read;
  book::CsvInput input = std::move(*read);
  // The mapping's barcode counts only when the request gives neither a template nor a line. With
  // barcode_line 3 and no template, data_template stays empty and only the line number is set.
  input.settings.data_template =
      request.barcode.empty() && request.barcode_line == 0 ? input.mapped_barcode : request.barcode;
  input.settings.data_line = request.barcode_line;
  input.settings.sort_template = request.sort;
  return input;
}

// Rows skipped for want of an address, by number.
std::string skipped_text(const sheets::Skipped& skipped) {
  std::string out = "skipped " + text::count_of(skipped.count, "row", "rows") +
                    " with no address (every address line empty): ";
  for (std::size_t i = 0; i < skipped.rows.size(); ++i) {
    out += i == 0 ? (skipped.count > 1 ? "rows " : "row ") : ", ";
    out += std::to_string(skipped.rows[i]);
  }
  // The list of row numbers may be shorter than the count: with 12 rows skipped and 10 listed, the
  // text ends in "and 2 more".
  if (skipped.count > skipped.rows.size()) {
    out += " and " + std::to_string(skipped.count - skipped.rows.size()) + " more";
  }
  return out;
}

Run run_of_entries(const RunRequest& request) {
  Run run;
  run.entries = sheets::run_of_entries(request.entries, request.copies);
  if (request.collate) {
    // Entry numbers start at 1 and the order holds indexes from 0, so entries 3 and 5 go in as 2
    // and 4.
    std::vector<int> indexes;
    indexes.reserve(request.entries.size());
    for (const int n : request.entries) indexes.push_back(n - 1);
    run.entries.order = stock::in_sets(indexes, request.copies);
  }
  // The order already has a place for each copy, so it is not multiplied by the copies as the CSV
  // count is.
  run.labels = run.entries.order.size();
  return run;
}

}  // namespace

tl::unexpected<Error> wrong_use(std::string message) {
  Error error{std::move(message)};
  error.kind = Error::Kind::wrong_use;
  return tl::unexpected<Error>(std::move(error));
}

Result<sheets::Ranges> ranges_of(const std::string& option, const std::string& text) {
  // An option left out arrives as an empty text and gives default Ranges, not a refusal.
  if (text.empty()) return sheets::Ranges{};
  auto ranges = sheets::Ranges::parse(text);
  if (!ranges) {
    return wrong_use(option + " takes numbers from 1 and ranges of them, as 1-50,60 or 3-: not " +
                     text);
  }
  return std::move(*ranges);
}

Result<Run> checked_run(const RunRequest& request, sheets::LineKind kind, RunProgress& progress,
                        const Tell& tell, RowCheck check_row, const Reading& reading) {
  const bool csv = !request.csv.empty();
  if (csv && !request.entries.empty()) {
    return wrong_use("give entry numbers or --csv FILE, not both");
  }
  if (!csv && request.entries.empty()) return wrong_use("give entry numbers, or --csv FILE");
  if (!csv && (!request.rows.empty() || !request.sort.empty())) {
    return wrong_use("--rows and --sort choose rows of --csv FILE; entries go in the order given");
  }
  Run run;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  if (!csv) {
    run = run_of_entries(request);
    problems = run.entries.problems;
    warnings = run.entries.warnings;
  } else {
    sheets::RowChoice choice;
    auto rows = ranges_of("--rows", request.rows);
    if (!rows) return tl::unexpected(rows.error());
    choice.rows = std::move(*rows);
    auto input = batch_input(request);
    if (!input) return tl::unexpected(input.error());
    // Called after the request's barcode and sort key are set and before the batch takes the
    // settings, so the caller can still add to them.
    if (reading) reading(input->settings);
    run.csv = std::make_unique<sheets::CsvBatch>(request.csv, std::move(*input), kind, choice);
    run.csv->check_row = std::move(check_row);
    // The callback stays in the batch that the Run carries away and holds progress by reference,
    // so progress must outlive any later reading.
    run.csv->progress = [&progress](std::size_t rows) { progress.checked(rows); };
    if (run.csv->check(problems, warnings)) {
      run.entries.header = sheets::run_header(warnings);
      // 40 rows at 3 copies make 120 labels.
      run.labels = run.csv->rows() * static_cast<std::size_t>(request.copies);
    }
  }
  run.copies = request.copies;
  run.collate = request.collate;
  // Returns before the warnings are told, so a run with problems reports the problems alone.
  if (!problems.empty()) {
    Error error{"nothing was printed or written"};
    const std::string where = csv ? request.csv + ": " : "";
    for (const std::string& problem : problems) error.told.push_back(where + problem);
    return tl::unexpected(std::move(error));
  }
  // The address layout draws no FROM block: a missing header.dta is no news.
  if (request.layout == "address") {
    if (const auto no_header = book::missing_header()) std::erase(warnings, *no_header);
  }
  for (const std::string& warning : warnings) tell("warning: " + warning);
  if (run.csv) {
    // Told before the test for an empty run, so that the user sees which rows were left out when
    // none remain.
    if (run.csv->skipped().count > 0) tell(skipped_text(run.csv->skipped()));
    if (run.labels == 0) {
      return failure(request.csv + ": no row has an address; nothing was printed or written");
    }
  }
  return run;
}

// For CSV runs only: run.csv is dereferenced without a test.
std::optional<std::string> each_copy(Run& run,
                                     const std::function<bool(const sheets::CsvLabel&)>& take) {
  return sheets::each_copy(*run.csv, run.copies, run.collate, take);
}

Result<> feed(Run& run, const GlyphSet& glyphs, const sheets::LabelSink& sink) {
  if (!run.csv) {
    sheets::feed_entries(run.entries, glyphs, sink);
    return {};
  }
  // In sets: each set a reading of the file, as the label programs print them.
  const int sets = run.collate ? run.copies : 1;
  // The sink's false ends only the reading under way; this flag carries it out of the lambda so
  // that the next set does not start.
  bool stopped = false;
  for (int set = 0; set < sets && !stopped; ++set) {
    if (const auto problem =
            sheets::feed_csv(*run.csv, run.entries.header, run.collate ? 1 : run.copies, glyphs,
                             [&](const sheets::BatchLabel& label) {
                               stopped = !sink(label);
                               return !stopped;
                             })) {
      return failure(*problem);
    }
  }
  return {};
}

Result<> check_readable(Run& run, const GlyphSet& glyphs, const stock::Stock& stock) {
  std::vector<render::Page> pages;
  // One label made from the widest first line stands for the whole batch, so no page is held for
  // each row. A run of entries has every label rendered and held.
  if (run.csv) {
    pages.push_back(render::label_page(
        sheets::widest_label(run.entries.header, run.csv->widest_line1(), glyphs)));
  } else if (auto fed = feed(run, glyphs,
                             [&pages](const sheets::BatchLabel& label) {
                               pages.push_back(render::label_page(label.label));
                               return true;
                             });
             !fed) {
    return fed;
  }
  if (const auto why = sheets::unreadable(pages, stock)) return wrong_use(*why);
  return {};
}

}  // namespace tagsmith::runs
