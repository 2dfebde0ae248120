/*
 * Gives a run's output a place to go and hands back what was made. The constructor picks the sink,
 * sheets are drawn through the output, and finish() closes it and moves out the counts with any
 * spooled or held bytes. A failed write is remembered between these steps, so the caller gets its
 * own exception back.
 */
#include "label_runs/sheet_target.hpp"

#include <utility>

#include "text/plural.hpp"

namespace tagsmith::runs {

// Held bytes are moved out, so they can be had once; a spool is read again from its start.
std::string SheetsMade::bytes() {
  if (!spool) return std::move(held);
  std::string all;
  std::rewind(spool.get());
  char piece[1 << 16];
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, spool.get())) > 0;) {
    all.append(piece, n);
  }
  return all;
}

// sink() sets made_.spool and may keep `this` in its callback, so made_ and write_failed_ must
// stay declared before sink_. `pages` must outlive the target.
SheetTarget::SheetTarget(const stock::Stock& stock, const sheets::SheetFormat& format,
                         const sheets::RunPages& pages, const Write& to)
    : sink_(sink(format, to)),
      output_(format, stock.page, pages, sink_, made_.held, to),
      pages_(pages) {
  made_.stock = stock;
}

// A PDF streamed to `to` when given, else spooled to a temporary file when
// one can be had, else held. A write to `to` that fails is kept, to be
// told rather than cairo's word.
sheets::OutputSink SheetTarget::sink(const sheets::SheetFormat& format, const Write& to) {
  const bool pdf = format.kind == sheets::SheetFormat::Kind::pdf;
  if (to && pdf) {
    return sheets::OutputSink([this, to](std::string_view bytes) {
      // After one failure `to` is not called again, so the first exception is the one kept.
      if (write_failed_) return false;
      try {
        to(bytes);
        return true;
      } catch (...) {
        write_failed_ = std::current_exception();
        return false;
      }
    });
  }
  // A null from tmpfile() leaves the spool empty, and the PDF then goes to made_.held.
  if (pdf) made_.spool.reset(std::tmpfile());
  return made_.spool ? sheets::OutputSink(made_.spool.get()) : sheets::OutputSink(&made_.held);
}

SheetsMade SheetTarget::finish() {
  try {
    output_.finish();
  } catch (...) {
    if (write_failed_) std::rethrow_exception(write_failed_);
    throw;
  }
  // A failed write ends the run even when the output finished without throwing.
  if (write_failed_) std::rethrow_exception(write_failed_);
  made_.sheets = static_cast<int>(pages_.chosen_sheets());
  made_.labels = static_cast<int>(pages_.chosen_labels());
  return std::move(made_);
}

SheetsMade dry_run_of(const sheets::RunPages& pages, const stock::Stock& stock) {
  SheetsMade out;
  out.stock = stock;
  out.dry_run = "Dry run: " + text::count_of(pages.chosen_labels(), "label", "labels") + " on " +
                text::count_of(pages.chosen_sheets(), "sheet", "sheets") + " of " + stock.name;
  if (!pages.all()) {
    out.dry_run += " (--pages " + pages.chosen_text() + " of " +
                   text::count_of(pages.sheets(), "sheet", "sheets") + ")";
  }
  out.dry_run += "; nothing was printed or written.\n";
  return out;
}

}  // namespace tagsmith::runs
