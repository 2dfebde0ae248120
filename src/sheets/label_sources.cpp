/*
 * Builds a LabelRun from numbered entries or CSV text, then makes single labels from it by
 * position. Both builders check their whole input first and return with problems and an empty
 * order if anything is wrong, so the header is loaded only for a run that can go on.
 */
#include "sheets/label_sources.hpp"

#include <limits>
#include <utility>

#include "book_edits/book_files.hpp"
#include "book_edits/entries.hpp"
#include "book_edits/import_rows.hpp"
#include "label/label.hpp"
#include "stock/placement.hpp"
#include "store/datafiles.hpp"

namespace tagsmith::sheets {
namespace {

void add_header(LabelRun& run) { run.header = run_header(run.warnings); }

}  // namespace

AddressRecord run_header(std::vector<std::string>& warnings) {
  if (auto warning = book::missing_header()) warnings.push_back(std::move(*warning));
  return book::load_header();
}

LabelRun run_of_rows(book::CheckedRows checked, int copies);

LabelRun run_of_entries(const std::vector<int>& entries, int copies) {
  LabelRun run;
  const book::AddressFile file = book::load_addresses();
  run.warnings = file.notes;
  // Checks every number before giving up, so one run reports all the bad ones.
  for (const int n : entries) {
    if (const auto named = book::check_entry(n, file.entries.size()); !named) {
      run.problems.push_back(named.error().message);
    }
  }
  if (!run.problems.empty()) return run;
  // The whole table is kept, not just the chosen entries, because earlier records affect a later
  // label's width.
  run.records = file.entries;
  add_header(run);
  std::vector<int> indexes;
  indexes.reserve(entries.size());
  // Entries count from 1 and records from 0: entry 3 is record 2.
  for (const int n : entries) indexes.push_back(n - 1);
  run.order = stock::with_copies(indexes, copies);
  return run;
}

LabelRun run_of_csv(const std::string& csv_text, int copies) {
  // The largest size_t as the limit leaves the row count unbounded in practice.
  return run_of_rows(book::check_rows(csv_text, std::numeric_limits<std::size_t>::max()), copies);
}

LabelRun run_of_rows(book::CheckedRows checked, int copies) {
  LabelRun run;
  // Done before the problems are looked at, so a refused run still carries these warnings.
  for (const std::string& line : checked.replaced) run.warnings.push_back("transliterated " + line);
  if (!checked.problems.empty()) {
    run.problems = std::move(checked.problems);
    return run;
  }
  if (checked.records.empty()) {
    run.problems.push_back("the file holds no address, only its first row");
    return run;
  }
  run.records = std::move(checked.records);
  add_header(run);
  std::vector<int> indexes;
  indexes.reserve(run.records.size());
  for (std::size_t i = 0; i < run.records.size(); ++i) indexes.push_back(static_cast<int>(i));
  run.order = stock::with_copies(indexes, copies);
  return run;
}

Label run_label(const LabelRun& run, std::size_t i, const GlyphSet& glyphs) {
  // Throws std::out_of_range when i is past the last label, copies included.
  const auto at = static_cast<std::size_t>(run.order.at(i));
  return label_of(glyphs, run.records.data(), run.header, static_cast<int>(at));
}

std::string label_bytes(const LabelRun& run, std::size_t i, const GlyphSet& glyphs) {
  return escp_bytes(run_label(run, i, glyphs));
}

}  // namespace tagsmith::sheets
