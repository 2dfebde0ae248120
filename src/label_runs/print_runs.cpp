/*
 * Takes a checked run to the printer in one of two ways and words the outcome as a report or an
 * error. print_each_label feeds the labels to a printer stream, ends each one as a job and stops
 * at the first failure; dry_run_each_label makes the same check of the run and only counts.
 * print_sheet_run has all the sheets made first, sends their bytes as one job and sorts the answer
 * into sent, on its way, waiting, unconfirmed or failed.
 */
#include "label_runs/print_runs.hpp"

#include <string>
#include <utility>

#include "label/glyphs.hpp"
#include "label_runs/checked_run.hpp"
#include "label_runs/sheet_runs.hpp"
#include "print/print_format.hpp"
#include "render/units.hpp"
#include "sheets/sheet_job.hpp"
#include "text/plural.hpp"

namespace tagsmith::runs {
namespace {

// A format that is no label language gives nullopt, and job_format then keeps the default kind and
// dpi.
std::optional<raster::Language> language_of(PrintFormat format) {
  switch (format) {
    case PrintFormat::zpl: return raster::Language::zpl;
    case PrintFormat::epl: return raster::Language::epl;
    case PrintFormat::tspl: return raster::Language::tspl;
    default: return std::nullopt;
  }
}

// The sheets as the destination takes them.
sheets::SheetFormat job_format(const FormatChoice& as) {
  sheets::SheetFormat format;
  format.dpi = render::kDefaultDpi;
  if (const auto language = language_of(as.format)) {
    format.kind = sheets::SheetFormat::Kind::language;
    format.language = *language;
    format.dpi = as.dpi;
  }
  return format;
}

std::string labels_on_sheets(const SheetsMade& made) {
  return text::count_of(static_cast<std::size_t>(made.labels), "label", "labels") + " on " +
         text::count_of(static_cast<std::size_t>(made.sheets), "sheet", "sheets") + " of " +
         made.stock.name;
}

}  // namespace

Result<book::Report> dry_run_each_label(const RunRequest& request, sheets::LineKind kind,
                                        RunProgress& progress, const Tell& tell) {
  const auto run = checked_run(request, kind, progress, tell);
  if (!run) return tl::unexpected(run.error());
  book::Report report;
  // Copies are in the count: 3 entries at 2 copies read as 6 labels.
  report.out = "Dry run: " + text::count_of(run->labels, "label", "labels") +
               ", each a job of its own; nothing was printed or written.\n";
  return report;
}

Result<book::Report> print_each_label(const RunRequest& request, sheets::LineKind kind,
                                      PrinterStream& printer, RunProgress& progress,
                                      const Tell& tell) {
  auto run = checked_run(request, kind, progress, tell);
  if (!run) return tl::unexpected(run.error());
  const GlyphSet& glyphs = request.single ? single_line_glyphs : double_line_glyphs;
  const std::size_t total = run->labels;
  progress.drawing(total);
  std::size_t printed = 0;
  book::Report report;
  // The sink can only say stop, and feed counts a stop as success, so the reason is kept here and
  // looked at before the result of feed.
  std::optional<Error> stopped;
  const auto fed = feed(*run, glyphs, [&](const sheets::BatchLabel& label) {
    printer.put(label.label);
    if (const auto ended = printer.end_label(); !ended) {
      Error error{text::count_of(printed, "label", "labels") +
                  (printer.delivered_to() ? " sent" : " printed") +
                  " before it; nothing more was sent"};
      // printed counts the labels that went through, so a failure with printed at 3 is told as
      // label 4. label.address counts from 0 and is told from 1.
      error.told.push_back("label " + std::to_string(printed + 1) + " of " + std::to_string(total) +
                           " (address " + std::to_string(label.address + 1) +
                           ") was not printed: " + ended.error().message);
      stopped = std::move(error);
      return false;
    }
    progress.printed(label.address + 1);
    ++printed;
    return true;
  });
  // Comes before the returns below, so that progress is ended on a failed run too.
  progress.done();
  if (stopped) return tl::unexpected(std::move(*stopped));
  if (!fed) return tl::unexpected(fed.error());
  if (const auto to = printer.delivered_to()) {
    report.out = to->verb + " " + text::count_of(printed, "label", "labels") + " " + to->where +
                 (to->fate.empty() ? "" : "; " + to->fate) + ".\n";
  } else {
    report.out =
        "Printed " + text::count_of(printed, "label", "labels") + printer.sent_as() + ".\n";
  }
  return report;
}

Result<book::Report> print_sheet_run(const RunRequest& request, const stock::Stock& stock,
                                     const PrintSettings& settings, RunProgress& progress,
                                     const Tell& tell) {
  // A label printer gets the labels in its language, drawn at its dots.
  const FormatChoice as =
      request.dry_run ? FormatChoice{PrintFormat::pdf} : sheets::sheet_format(settings);
  // The Write is left empty here; the finished sheets are taken from made->bytes() below.
  auto made = sheets_of(request, stock, job_format(as), {}, progress, tell);
  if (!made) return tl::unexpected(made.error());
  book::Report report;
  // Leaves before send_sheet_job, so a dry run reaches no printer. It was laid out as a PDF
  // whatever the settings say.
  if (request.dry_run) {
    report.out = made->dry_run;
    return report;
  }
  // An empty answer is the good case and is reported as sent; the tests below take the other
  // answers one by one.
  const auto news = sheets::send_sheet_job(made->bytes(), as.format, made->stock, settings);
  if (!news) {
    const std::string in_language = is_label_language(as.format)
                                        ? std::string(" in ") + format_title(as.format) + " at " +
                                              std::to_string(as.dpi) + " dpi"
                                        : "";
    report.out = "Sent " + labels_on_sheets(*made) + " to the print service as one job" +
                 in_language + ".\n";
    return report;
  }
  // Still a report and not an error, because the job was taken and has not failed.
  if (news->on_its_way) {
    report.out = "Sent " + labels_on_sheets(*made) +
                 " to the print service as one job; not yet printed when tagsmith stopped "
                 "looking: " +
                 news->why + ".\n";
    return report;
  }
  // Sending again would print them twice once the queue goes on.
  if (news->waiting) {
    return failure("the labels are waiting to be printed: " + news->why +
                   "; the job stays with the print service");
  }
  // Passed on as it stands, since the wording of the last line would claim that nothing was
  // printed, which is not known here.
  if (news->unconfirmed) return failure(news->why);
  return failure("the labels were not printed: " + news->why);
}

}  // namespace tagsmith::runs
