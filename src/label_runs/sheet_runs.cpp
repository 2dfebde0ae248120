/*
 * Makes the sheets of a run in one of three ways, chosen by the layout's name: a name that is no
 * built-in layout is looked up as a design, framed draws each label as the picture of its printed
 * lines, and the other layouts are drawn from text. Each way checks its labels, then the choice of
 * pages, and then either returns a dry run or streams the labels through a painter into a
 * SheetTarget. A CSV batch is read again for the drawing, while entries are kept in memory.
 * finish_run closes a drawn run, whichever way it came.
 */
#include "label_runs/sheet_runs.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "book_edits/book_files.hpp"
#include "designs/design.hpp"
#include "designs/design_run.hpp"
#include "label/glyphs.hpp"
#include "label_runs/checked_run.hpp"
#include "layouts/label_text.hpp"
#include "layouts/text_layout.hpp"
#include "render/label_page.hpp"
#include "sheets/sheet_layout.hpp"
#include "sheets/sheet_stream.hpp"
#include "sheets/text_labels.hpp"
#include "stock/stock_file.hpp"
#include "text/plural.hpp"

namespace tagsmith::runs {
namespace {

// The layout and barcode options, checked against each other.
Result<sheets::TextOptions> text_options(const RunRequest& request) {
  sheets::TextOptions text;
  // Both callers have already found the layout's name among the kinds, so framed is only a
  // fallback here.
  text.kind = layouts::kind_named(request.layout).value_or(layouts::Kind::framed);
  text.barcode = request.barcode;
  text.barcode_line = request.barcode_line;
  text.symbology = layouts::symbology_named(request.symbology).value_or(text.symbology);
  if (!request.barcode.empty() && request.barcode_line > 0) {
    return wrong_use("give --barcode TEMPLATE or --barcode-line N, not both");
  }
  if (!request.barcode.empty() && request.csv.empty()) {
    return wrong_use(
        "--barcode TEMPLATE takes each label's barcode from the columns of --csv FILE; for a "
        "line of the address give --barcode-line N");
  }
  const bool with_barcodes =
      text.kind == layouts::Kind::address || text.kind == layouts::Kind::shipping;
  if (text.wants_barcode() && !with_barcodes) {
    return wrong_use(
        "barcodes go on the address and shipping layouts: give --layout shipping (or "
        "address)");
  }
  // A mapping may hold the barcode too; the command line's wins.
  if (with_barcodes && !text.wants_barcode() && !request.csv.empty()) {
    // csv_input is called here and again when checked_run reads the batch, so it must be able to
    // answer more than once. Other layouts skip this, so a mapping that holds a barcode can still
    // serve the framed layout without a refusal.
    const auto input = request.csv_input();
    if (!input) return tl::unexpected(input.error());
    text.barcode = input->mapped_barcode;
  }
  return text;
}

Result<> check_start(const RunRequest& request, const stock::Stock& stock) {
  // On a stock of 30 cells, 1 to 30 pass while 0 and 31 are refused.
  if (request.start < 1 || request.start > stock.cells()) {
    return wrong_use("--start must be a cell of the sheet: 1 to " + std::to_string(stock.cells()) +
                     " on " + stock.name);
  }
  return {};
}

// The run's sheets as --pages chooses them; a choice past the run is refused.
Result<sheets::RunPages> run_pages(const RunRequest& request, std::size_t labels,
                                   const stock::Stock& stock) {
  auto chosen = ranges_of("--pages", request.pages);
  if (!chosen) return tl::unexpected(chosen.error());
  // The sheet count depends on the start cell as well as the labels: 50 labels from cell 11 of a
  // 30-cell stock fill cells 11 to 60, which is 2 sheets. There --pages 3 is refused, while 2-4
  // still finds sheet 2.
  sheets::RunPages pages(labels, request.start, stock.cells(), *chosen);
  if (pages.chosen_sheets() == 0) {
    return wrong_use("--pages " + request.pages + ": the run makes " +
                     text::count_of(pages.sheets(), "sheet", "sheets") + " of " + stock.name);
  }
  return pages;
}

// A CSV row's barcode data, when the labels have barcodes.
std::optional<std::string> csv_data(const sheets::TextOptions& text, const sheets::CsvLabel& row) {
  // nullopt says that no barcode is wanted, which is not the same as a row whose barcode data is
  // empty.
  if (!text.wants_barcode()) return std::nullopt;
  return row.data;
}

// Ends a run whose labels went to `stream`: its last sheet, or why the
// labels stopped (`refused`).
template <class Stream>
Result<SheetsMade> finish_run(SheetTarget& target, Stream& stream, RunProgress& progress,
                              const std::string& refused) {
  // Progress is ended first, so that this happens for a refused run too.
  progress.done();
  // Returns without finishing the target, so a run that broke off is never handed back as made.
  if (!refused.empty()) return failure(refused);
  // The last sheet may be only partly filled and needs closing, unless the output already has the
  // sheets it wants.
  if (target.output().wants_more(stream.sheets())) stream.finish();
  // A run of no labels is one empty sheet.
  if (stream.sheets() == 0) target.output().empty_sheet();
  return target.finish();
}

// The labels of a run drawn from their text, one size for them all: a CSV
// batch of any length is read twice, once to check and measure every row,
// once to draw; entries and return labels are few and held.
Result<SheetsMade> text_sheets_of(const RunRequest& request, const sheets::TextOptions& text,
                                  const stock::Stock& stock, const sheets::SheetFormat& format,
                                  const Write& to, RunProgress& progress, const Tell& tell) {
  // The fitter must see every label before the first is drawn, because its result is the one set
  // of sizes the painter uses for them all.
  layouts::RunFitter fitter(text.kind, stock, layouts::cairo_measure());
  sheets::TextRun held;
  Run run;
  std::vector<std::string> from;
  // Filled from inside the callbacks: in the check by a stock too small for a barcode, in the
  // drawing by a file that changed. Empty means that nothing has stopped the run.
  std::string refused;
  if (text.kind == layouts::Kind::return_address) {
    if (!request.entries.empty() || !request.csv.empty()) {
      return wrong_use("return labels carry the FROM header: give no entry numbers and no --csv");
    }
    // Return labels skip checked_run, so run stays empty with a null csv, and the code below works
    // from held alone.
    held = sheets::return_run(book::load_header(), stock.cells(), request.start, request.copies);
  } else if (request.csv.empty()) {
    auto checked = checked_run(request, sheets::LineKind::unicode, progress, tell);
    if (!checked) return tl::unexpected(checked.error());
    run = std::move(*checked);
    held = sheets::text_run(run.entries, text);
  } else {
    // Loaded once, before the check, so that the check and the drawing make their labels from the
    // same FROM lines.
    from = layouts::text_lines(book::load_header());
    auto checked = checked_run(request, sheets::LineKind::text, progress, tell,
                               [&](const sheets::CsvLabel& row) -> std::optional<std::string> {
                                 sheets::MadeLabel made =
                                     sheets::make_label(text, row, from, csv_data(text, row));
                                 // Handed back as a fault of this row, for the CSV check to deal
                                 // with.
                                 if (!made.refused.empty()) return std::move(made.refused);
                                 // Too small a stock for a barcode is the run's fault, not the
                                 // row's.
                                 if (refused.empty() && !fitter.add(made.label)) {
                                   // Only the first refusal is kept and nothing more is measured
                                   // after it, but the remaining rows are still checked for faults
                                   // of their own.
                                   refused = fitter.result().refused;
                                 }
                                 return std::nullopt;
                               });
    if (!checked) return tl::unexpected(checked.error());
    run = std::move(*checked);
  }
  // For a CSV run held is still empty, so this changes nothing there.
  if (refused.empty()) refused = held.refused;
  if (!refused.empty()) return wrong_use(refused);
  // Measures entries and return labels. A CSV run has none held, as its rows were measured during
  // the check. Breaking off is enough on a misfit, since the reason comes with the fitter's
  // result.
  for (const layouts::LabelText& label : held.labels) {
    if (!fitter.add(label)) break;
  }
  const layouts::RunFit fit = fitter.result();
  if (!fit.refused.empty()) return wrong_use(fit.refused);

  // held has a label for every copy, so its size is the total; for a CSV run the labels were
  // counted as rows times copies.
  const std::size_t total = run.csv ? run.labels : held.labels.size();
  const auto pages = run_pages(request, total, stock);
  if (!pages) return tl::unexpected(pages.error());
  // Comes after all the checks, so a dry run refuses what a real run would, and before the target
  // exists, so nothing is written.
  if (request.dry_run) return dry_run_of(*pages, stock);

  SheetTarget target(stock, format, *pages, to);
  sheets::TextPainter painter(text.kind, stock.padding, fit.sizes);
  sheets::SheetStream<layouts::LabelText> stream(stock, request.start, painter, target.draw());
  // A picture shows the first sheet only, and --pages its sheets: the rest
  // need not be drawn.
  const auto more = [&] { return target.output().wants_more(stream.sheets()); };
  progress.drawing(total);
  if (run.csv) {
    const auto problem = each_copy(run, [&](const sheets::CsvLabel& row) {
      // The label is made afresh from the second reading instead of being kept from the first, so
      // a long file is not held in memory.
      sheets::MadeLabel made = sheets::make_label(text, row, from, csv_data(text, row));
      // This row passed the same test in the check, so a refusal now means that the file is no
      // longer what was checked.
      if (!made.refused.empty()) {
        refused = request.csv + " changed while it was read (" + made.refused +
                  "); the labels stop there";
        return false;
      }
      stream.add(std::move(made.label));
      progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
      return more();
    });
    // A file that could not be read again ends the run through the same text as a refused row.
    if (problem) refused = *problem;
  } else {
    for (layouts::LabelText& label : held.labels) {
      if (!more()) break;
      // Moved out of held, which is not used again after this loop.
      stream.add(std::move(label));
      progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    }
  }
  return finish_run(target, stream, progress, refused);
}

// The labels of a run drawn as the shop's own design: every label checked
// before anything is drawn, as the layouts are.
Result<SheetsMade> design_sheets_of(const RunRequest& request, const stock::Stock& stock,
                                    const sheets::SheetFormat& format, const Write& to,
                                    RunProgress& progress, const Tell& tell) {
  // The request may name its own file of designs; otherwise they are looked for in the default
  // stock file.
  const std::string file =
      request.stock_file.empty() ? stock::default_stock_file() : request.stock_file;
  const designs::LoadedDesign loaded = designs::load_design(file, request.layout);
  if (!loaded.design) return wrong_use(loaded.refused);
  // Refers into loaded, which must therefore live as long as the design is in use.
  const designs::Design& design = *loaded.design;
  if (const auto off = designs::off_label(design, stock)) return wrong_use(*off);
  designs::DesignPainter painter(design);
  const std::vector<std::string> from = layouts::text_lines(book::load_header());
  designs::EntryFields entry_fields;
  std::vector<designs::DesignLabel> held;
  // Filled by one of the two branches below; run then refers into it, so it has to stay in place
  // until the end.
  Result<Run> checked;
  if (request.csv.empty()) {
    checked = checked_run(request, sheets::LineKind::unicode, progress, tell);
    if (!checked) return tl::unexpected(checked.error());
    // The design's fields are bound once, before the first label_of call, and a field that cannot
    // be bound refuses the run.
    if (auto bound = entry_fields.bind(design); !bound) return wrong_use(bound.error().message);
    for (const int record : checked->entries.order) {
      // record is an index from 0 and the label gets the entry's number from 1: record 4 is entry
      // 5.
      held.push_back(entry_fields.label_of(
          checked->entries.records.at(static_cast<std::size_t>(record)), record + 1, from));
      // The first entry that does not fit ends the run here, while a CSV row's fault goes back
      // through the row check.
      if (const auto why = painter.check(held.back())) return wrong_use(*why);
    }
  } else {
    // The first callback tests each row as a finished design label. The second adds the design's
    // fields to the settings before the batch is built, so that the rows are read with them.
    checked = checked_run(
        request, sheets::LineKind::text, progress, tell,
        [&](const sheets::CsvLabel& row) { return painter.check(designs::label_of(row, from)); },
        [&design](book::CsvSettings& settings) { designs::read_fields(design, settings); });
    if (!checked) return tl::unexpected(checked.error());
  }
  Run& run = *checked;
  const std::size_t total = run.csv ? run.labels : held.size();
  const auto pages = run_pages(request, total, stock);
  if (!pages) return tl::unexpected(pages.error());
  if (request.dry_run) return dry_run_of(*pages, stock);

  SheetTarget target(stock, format, *pages, to);
  sheets::SheetStream<designs::DesignLabel> stream(stock, request.start, painter, target.draw());
  // Shared by CSV rows and held entries. It answers whether the output still wants labels, and
  // both loops stop on false.
  const auto add = [&](const designs::DesignLabel& label) {
    stream.add(label);
    progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    return target.output().wants_more(stream.sheets());
  };
  progress.drawing(total);
  std::string refused;
  if (run.csv) {
    const auto problem = each_copy(
        run, [&](const sheets::CsvLabel& row) { return add(designs::label_of(row, from)); });
    if (problem) refused = *problem;
  } else {
    for (const designs::DesignLabel& label : held) {
      if (!add(label)) break;
    }
  }
  return finish_run(target, stream, progress, refused);
}

// The labels framed as the printer prints them, each its picture.
Result<SheetsMade> framed_sheets_of(const RunRequest& request, const stock::Stock& stock,
                                    const sheets::SheetFormat& format, const Write& to,
                                    RunProgress& progress, const Tell& tell) {
  const GlyphSet& glyphs = request.single ? single_line_glyphs : double_line_glyphs;
  auto checked = checked_run(request, sheets::LineKind::unicode, progress, tell);
  if (!checked) return tl::unexpected(checked.error());
  Run& run = *checked;
  // Done before the pages and the target, so a stock too small for the widest label is refused
  // with nothing drawn.
  if (auto readable = check_readable(run, glyphs, stock); !readable) {
    return tl::unexpected(readable.error());
  }
  const auto pages = run_pages(request, run.labels, stock);
  if (!pages) return tl::unexpected(pages.error());
  if (request.dry_run) return dry_run_of(*pages, stock);

  SheetTarget target(stock, format, *pages, to);
  sheets::FramedPainter painter(stock.padding);
  sheets::SheetStream<render::Page> stream(stock, request.start, painter, target.draw());
  progress.drawing(run.labels);
  const auto fed = feed(run, glyphs, [&](const sheets::BatchLabel& label) {
    stream.add(render::label_page(label.label));
    progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    return target.output().wants_more(stream.sheets());
  });
  // A stop asked for by the sink counts as success in feed, so only a file that could not be read
  // again passes a text here.
  return finish_run(target, stream, progress, fed ? std::string() : fed.error().message);
}

// A design places its own barcodes.
Result<> check_design(const RunRequest& request) {
  if (!request.barcode.empty() || request.barcode_line > 0) {
    return wrong_use("the design " + request.layout +
                     " places its own barcodes: leave out --barcode and --barcode-line");
  }
  return {};
}

}  // namespace

Result<> check_layout(const RunRequest& request) {
  // Whether a design of this name exists is not looked into here; that comes out when
  // design_sheets_of loads it.
  if (!layouts::kind_named(request.layout)) return check_design(request);
  // Only the verdict is used; sheets_of works the options out again for itself.
  const auto text = text_options(request);
  if (!text) return tl::unexpected(text.error());
  return {};
}

Result<SheetsMade> sheets_of(const RunRequest& request, const stock::Stock& stock,
                             const sheets::SheetFormat& format, const Write& to,
                             RunProgress& progress, const Tell& tell) {
  // The options and the start cell are checked before any address is read, so a wrong option is
  // told ahead of faults in the addresses.
  if (!layouts::kind_named(request.layout)) {
    if (auto checked = check_design(request); !checked) return tl::unexpected(checked.error());
    if (auto start = check_start(request, stock); !start) return tl::unexpected(start.error());
    return design_sheets_of(request, stock, format, to, progress, tell);
  }
  const auto text = text_options(request);
  if (!text) return tl::unexpected(text.error());
  if (auto start = check_start(request, stock); !start) return tl::unexpected(start.error());
  if (text->kind != layouts::Kind::framed) {
    return text_sheets_of(request, *text, stock, format, to, progress, tell);
  }
  return framed_sheets_of(request, stock, format, to, progress, tell);
}

}  // namespace tagsmith::runs
