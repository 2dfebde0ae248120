// The stock command, and preview and print of labels on sheets and rolls
// or from CSV.
#include "tagsmith/sheet_commands.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <utility>

#include "book/book_files.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "print/cups/cups_printer.hpp"
#include "print/cups/open_printer.hpp"
#include "print/fd_printer.hpp"
#include "print/printer.hpp"
#include "render/label_page.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"
#include "render/surfaces.hpp"
#include "render/units.hpp"
#include "tagsmith/commands.hpp"
#include "tagsmith/csv_options.hpp"
#include "tagsmith/layouts/label_text.hpp"
#include "tagsmith/numbers.hpp"
#include "tagsmith/output_file.hpp"
#include "tagsmith/progress.hpp"
#include "tagsmith/sheets/alignment.hpp"
#include "tagsmith/sheets/batch_print.hpp"
#include "tagsmith/sheets/csv_batch.hpp"
#include "tagsmith/sheets/label_feed.hpp"
#include "tagsmith/sheets/label_sources.hpp"
#include "tagsmith/sheets/pdf_stream.hpp"
#include "tagsmith/sheets/sheet_job.hpp"
#include "tagsmith/sheets/sheet_layout.hpp"
#include "tagsmith/sheets/sheet_stream.hpp"
#include "tagsmith/sheets/text_labels.hpp"
#include "tagsmith/stock/catalog.hpp"
#include "tagsmith/stock_listing.hpp"
#include "text/plural.hpp"

namespace tagsmith::cli {
namespace {

// A fault in what was asked for: told, and status 2.
[[noreturn]] void refuse(const std::string& why) { throw Misuse(why); }

// Loads the definitions of stock_file and gives up with status 2 when they do not load. The
// catalog is returned by value: a caller keeps it in a local for as long as it uses a stock found
// in it.
stock::Catalog catalog(const std::string& stock_file) {
  stock::LoadedCatalog loaded = stock::load_catalog(stock_file);
  if (loaded.error) refuse(loaded.error->message());
  return std::move(loaded.catalog);
}

// Returns what the catalog's find points to, not a copy, so the catalog must outlive the
// reference. An unknown name ends the command here, which spares the callers a null check.
const stock::Stock& find_stock(const stock::Catalog& all, const std::string& name) {
  const stock::Stock* found = all.find(name);
  if (found == nullptr) refuse(no_such_stock(all, name));
  return *found;
}

// A sheet is a picture: PDF, PNG or SVG, from -f or the file's name.
Format picture_format(const std::string& format, const std::string& output) {
  // With neither -f nor a file name choose_format would settle on text, which is refused below. It
  // is therefore asked only when one of them is given, and otherwise PDF stands. An output of "-"
  // counts as no file name.
  Format f = Format::pdf;
  if (!format.empty() || (!output.empty() && output != "-")) f = choose_format(format, output);
  if (f != Format::pdf && f != Format::png && f != Format::svg) {
    refuse("sheets of labels are pictures: write them as pdf, png or svg");
  }
  return f;
}

// A PNG or SVG shows the first sheet, on white.
std::string picture_of(Format format, const stock::Size& page, int sheets, double dpi,
                       const std::function<void(cairo_t*, int sheet)>& draw) {
  const render::Size size{page.width, page.height};
  // The white fill sits between save and restore, so that `draw` starts with the source colour the
  // context came with and not with white.
  const auto first_on_white = [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
    cairo_restore(cr);
    draw(cr, 0);
  };
  switch (format) {
    case Format::png: return render::png_picture(size, dpi, first_on_white);
    case Format::svg: return render::svg_picture(size, first_on_white);
    default:
      // The PDF gets `draw` itself, without the white ground. `sheets` matters only here, since
      // both pictures draw sheet 0 alone.
      return render::pdf_document(
          sheets, [&](int) { return size; }, draw);
  }
}

// Where a PDF of sheets goes as its pages are finished: into `to` (the
// output file's temporary file) when given, else into `held`. A write
// that fails is kept in `failed`, to be told rather than cairo's word.
sheets::OutputSink pdf_sink(OutputWriter* to, std::string& held, std::exception_ptr& failed) {
  // The sink keeps a pointer to `held`, or a reference to `failed`, so the caller's variables must
  // stay in place until the PDF is finished.
  if (to == nullptr) return sheets::OutputSink(&held);
  return sheets::OutputSink([to, &failed](std::string_view bytes) {
    // After the first failure further bytes are turned away unwritten, so that `failed` keeps the
    // first cause. The exception is stored and answered with false rather than thrown through the
    // code that calls the sink; finish_pdf throws it again.
    if (failed) return false;
    try {
      to->write(bytes);
      return true;
    } catch (...) {
      failed = std::current_exception();
      return false;
    }
  });
}

// A failed write can show twice: as the exception stored by pdf_sink and as one that finish()
// throws because of it. The stored one is the cause and wins. An exception of finish() alone
// passes on unchanged, and a finish() that returns normally still ends in a throw when a write had
// failed.
void finish_pdf(sheets::PdfStream& pdf, const std::exception_ptr& failed) {
  try {
    pdf.finish();
  } catch (...) {
    if (failed) std::rethrow_exception(failed);
    throw;
  }
  if (failed) std::rethrow_exception(failed);
}

// The run's addresses: entries of add.dta, or a CSV batch checked whole in
// one pass. Nothing goes on when one is bad.
struct Run {
  // For a CSV batch checked_run sets only the header in here; the rows stay with `csv`.
  sheets::LabelRun entries;
  // Null for a run of entries: feed and the drawing code choose their source by it.
  std::unique_ptr<sheets::CsvBatch> csv;
  // Used by feed for CSV rows. For entries the copies were already given to run_of_entries, and
  // feed does not apply them again.
  int copies = 1;
  // Copies included: a CSV file of 3 rows at 2 copies makes 6.
  std::size_t labels = 0;
};

// `data_column` is read beside the lines of a CSV file; `look` sees each of
// its labels in the checking pass.
Run checked_run(const std::vector<int>& entries, int copies, const SheetOptions& options,
                sheets::LineKind kind, Progress& progress, const std::string& data_column = {},
                std::function<void(const sheets::CsvLabel&)> look = {}) {
  // Both sources at once and no source at all are turned away before any address is read.
  if (!options.csv.empty() && !entries.empty()) {
    refuse("give entry numbers or --csv FILE, not both");
  }
  if (options.csv.empty() && entries.empty()) refuse("give entry numbers, or --csv FILE");
  Run run;
  run.copies = copies;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  if (options.csv.empty()) {
    run.entries = sheets::run_of_entries(entries, copies);
    problems = run.entries.problems;
    warnings = run.entries.warnings;
    run.labels = run.entries.order.size();
  } else {
    // csv_format is dereferenced without a test, so it must be set whenever a CSV file is named;
    // add_sheet_options does that.
    book::CsvInput input = csv_input(*options.csv_format, options.stock_file);
    input.settings.data_column = data_column;
    run.csv = std::make_unique<sheets::CsvBatch>(options.csv, std::move(input), kind);
    // The callbacks are set before check(), which is the pass they watch. The one for progress
    // holds a reference, so the Progress object must live at least as long as the batch is read;
    // callers declare it before the Run.
    run.csv->look = std::move(look);
    run.csv->progress = [&progress](std::size_t rows) { progress.checked(rows); };
    // The header is loaded only for a batch that passed, and its warnings join those of the rows.
    if (run.csv->check(problems, warnings)) {
      run.entries.header = sheets::run_header(warnings);
      run.labels = run.csv->rows() * static_cast<std::size_t>(copies);
    }
    progress.checked_all();
  }
  // The problems are told together, with the CSV file's name in front when there is one, and then
  // the run is given up with status 1. Warnings stay unprinted in that case.
  if (!problems.empty()) {
    const std::string where = options.csv.empty() ? "" : options.csv + ": ";
    for (const std::string& problem : problems)
      std::cerr << "tagsmith: " << where << problem << '\n';
    std::cerr << "tagsmith: nothing was printed or written\n";
    throw Failure::told(1);
  }
  for (const std::string& warning : warnings) std::cerr << "tagsmith: warning: " << warning << '\n';
  return run;
}

// Each label of the run in order, until `sink` says stop.
void feed(Run& run, const GlyphSet& glyphs, const sheets::LabelSink& sink) {
  if (!run.csv) {
    sheets::feed_entries(run.entries, glyphs, sink);
    return;
  }
  // The rows are read again here, after the checking pass, so a problem can still turn up midway.
  // Labels before it may have reached the sink by then, which is why the message does not say that
  // nothing was printed.
  if (const auto problem =
          sheets::feed_csv(*run.csv, run.entries.header, run.copies, glyphs, sink)) {
    std::cerr << "tagsmith: " << *problem << '\n';
    throw Failure::told(1);
  }
}

// Too small a stock for the widest label is refused before anything is drawn.
void check_readable(Run& run, const GlyphSet& glyphs, const stock::Stock& stock) {
  std::vector<render::Page> pages;
  // A CSV batch is not read again for this: one label, made from the header and the widest first
  // line noted in the checking pass, stands for all its rows. For entries a page is made of every
  // label.
  if (run.csv) {
    pages.push_back(render::label_page(
        sheets::widest_label(run.entries.header, run.csv->widest_line1(), glyphs)));
  } else {
    feed(run, glyphs, [&pages](const sheets::FedLabel& label) {
      pages.push_back(render::label_page(label.label));
      return true;
    });
  }
  if (const auto why = sheets::unreadable(pages, stock)) refuse(*why);
}

// What a drawing run hands back to preview_sheets and print_sheets: the output, when it was not
// written elsewhere, and the counts for their messages.
struct Sheets {
  // A copy, because the catalog the stock was found in ends with the function that drew the
  // sheets.
  stock::Stock stock;
  // Stays empty when the PDF went into an OutputWriter.
  std::string pdf_or_picture;
  int sheets = 0;
  int labels = 0;
};

// The layout and barcode options, checked against each other.
sheets::TextOptions text_options(const SheetOptions& options) {
  sheets::TextOptions text;
  // An unknown layout or symbology falls back quietly, here to framed. The command line lets only
  // listed names through, so the fallback is for options filled in some other way.
  text.kind = layouts::kind_named(options.layout).value_or(layouts::Kind::framed);
  text.barcode_column = options.barcode;
  text.barcode_line = options.barcode_line;
  text.symbology = layouts::symbology_named(options.symbology).value_or(text.symbology);
  // A barcode_line of 0 or less counts as not given; the command line accepts 1 to 5.
  if (!options.barcode.empty() && options.barcode_line > 0) {
    refuse("give --barcode COLUMN or --barcode-line N, not both");
  }
  if (!options.barcode.empty() && options.csv.empty()) {
    refuse(
        "--barcode COLUMN takes each label's barcode from that column of --csv FILE; for a "
        "line of the address give --barcode-line N");
  }
  if (text.wants_barcode() &&
      (text.kind == layouts::Kind::framed || text.kind == layouts::Kind::return_address)) {
    refuse(
        "barcodes go on the address and shipping layouts: give --layout shipping (or "
        "address)");
  }
  return text;
}

void check_start(const SheetOptions& options, const stock::Stock& stock) {
  // The option parser cannot know the stock and allows up to 100000, so the real bound is checked
  // here. sheets_for relies on it: on 30 cells a start of 31 would leave no room on the first
  // sheet, and 32 would wrap its unsigned subtraction.
  if (options.start < 1 || options.start > stock.cells()) {
    refuse("--start must be a cell of the sheet: 1 to " + std::to_string(stock.cells()) + " on " +
           stock.name);
  }
}

// How many sheets the labels fill from cell `start`.
int sheets_for(std::size_t labels, int start, int cells) {
  // The cells left on the first sheet, the start cell included: starting at cell 28 of 30 leaves
  // 3.
  const auto first = static_cast<std::size_t>(cells) + 1 - static_cast<std::size_t>(start);
  // No labels still count as one sheet, in step with the empty sheet that is drawn for such a run.
  if (labels <= first) return 1;
  // The remaining labels rounded up to whole sheets. With 40 labels from cell 28 of 30, 37 are
  // left after the first sheet; (37 + 29) / 30 is 2, so the run takes 3 sheets.
  return static_cast<int>(1 + (labels - first + static_cast<std::size_t>(cells) - 1) /
                                  static_cast<std::size_t>(cells));
}

// --barcode COLUMN takes its column from a plain file only: a reading
// option is not dropped unsaid.
void check_barcode_file(const SheetOptions& options) {
  if (options.barcode.empty()) return;
  const CsvOptions& f = *options.csv_format;
  // Plain means that none of these options was given: the strings and the five line settings are
  // empty and both switches are off. An option added to the CSV reading that matters to a barcode
  // column needs a place in this test too.
  const bool plain =
      f.encoding.empty() && f.delimiter.empty() && f.map.empty() && !f.escaped_formulas &&
      !f.transliterate &&
      std::all_of(f.lines.begin(), f.lines.end(), [](const std::string& l) { return l.empty(); });
  if (!plain) {
    refuse(
        "--barcode COLUMN reads a UTF-8 file of commas with the columns line1 to line5; "
        "leave out --encoding, --delimiter, --line1 to --line5, --map and the other CSV "
        "options, or put the barcode on a line with --barcode-line N");
  }
}

// The labels of a run drawn from their text, one size for them all: a CSV
// batch of any length is read twice, once to check and measure every row,
// once to draw; entries and return labels are few and held.
Sheets text_sheets_of(const std::vector<int>& entries, int copies, const SheetOptions& options,
                      const sheets::TextOptions& text, Format format, double dpi,
                      OutputWriter* to) {
  // The catalog must live to the end of the function: `stock` refers to an entry found in it, and
  // the fitter keeps a reference to that same stock.
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock& stock = find_stock(all, options.stock);
  check_start(options, stock);
  Progress progress(options.quiet);
  layouts::RunFitter fitter(text.kind, stock, layouts::cairo_measure());
  // Filled for return labels and for entries. For a CSV batch it stays empty, and the rows are
  // made into labels a second time when they are drawn.
  sheets::TextRun held;
  Run run;
  std::vector<std::string> from;
  std::string refused;
  if (text.kind == layouts::Kind::return_address) {
    if (!entries.empty() || !options.csv.empty()) {
      refuse("return labels carry the FROM header: give no entry numbers and no --csv");
    }
    held = sheets::return_run(book::load_header(), stock.cells(), options.start, copies);
  } else if (options.csv.empty()) {
    run = checked_run(entries, copies, options, sheets::LineKind::unicode, progress);
    held = sheets::text_run(run.entries, text);
  } else {
    check_barcode_file(options);
    // The sender's lines are needed while the rows are being checked, before checked_run has set
    // the header of its Run, so the header is loaded here first.
    const AddressRecord header = book::load_header();
    from = layouts::text_lines(header);
    std::size_t rows = 0;
    // Every row is measured during the checking pass because one text size serves the whole run
    // and is not known until the last row. After a refusal the remaining rows are still checked
    // but no longer made or measured, so the first refusal is the one told.
    run = checked_run(entries, copies, options, sheets::LineKind::unicode, progress,
                      options.barcode, [&](const sheets::CsvLabel& row) {
                        if (!refused.empty()) return;
                        // The number of the row's first label, counted from 1: at 3 copies the
                        // rows begin at 1, 4 and 7. The drawing pass counts in the same way.
                        const std::size_t number = rows++ * static_cast<std::size_t>(copies) + 1;
                        sheets::MadeLabel made = sheets::make_label(
                            text, layouts::text_lines(row.text), from, row.data, number);
                        refused = std::move(made.refused);
                        if (refused.empty() && !fitter.add(made.label)) {
                          refused = fitter.result().refused;
                        }
                      });
  }
  // The CSV pass leaves its refusal in `refused`, the other two sources in `held`. Either way it
  // is told before any sheet is drawn.
  if (refused.empty()) refused = held.refused;
  if (!refused.empty()) refuse(refused);
  // The labels held in memory are measured here; those of a CSV batch were measured above, and the
  // loop has nothing to do. Stopping early loses nothing, as result() then carries the reason.
  for (const layouts::LabelText& label : held.labels) {
    if (!fitter.add(label)) break;
  }
  const layouts::RunFit fit = fitter.result();
  if (!fit.refused.empty()) refuse(fit.refused);

  // The sheets are drawn as they fill: only one sheet's labels are held.
  Sheets out;
  out.stock = stock;
  std::exception_ptr write_failed;
  // The sink refers to the string in `out` and to write_failed, so both are declared before it and
  // must not be moved until finish_pdf is through.
  sheets::OutputSink sink = pdf_sink(to, out.pdf_or_picture, write_failed);
  std::optional<sheets::PdfStream> pdf;
  // Left empty for a PNG or SVG; `draw` and `more` tell the two cases apart by it.
  if (format == Format::pdf) pdf.emplace(stock.page, sink);
  const auto draw = [&](const sheets::TextSheetStream::Paint& paint, int sheet) {
    if (pdf) {
      pdf->page(paint);
    } else if (sheet == 0) {
      out.pdf_or_picture =
          picture_of(format, stock.page, 1, dpi, [&paint](cairo_t* cr, int) { paint(cr); });
    }
  };
  sheets::TextSheetStream stream(text.kind, stock, options.start, fit.sizes, draw);
  // A picture shows the first sheet only: the rest need not be drawn.
  const auto more = [&] { return pdf || stream.sheets() == 0; };
  const std::size_t total = run.csv ? run.labels : held.labels.size();
  progress.drawing(total);
  if (run.csv) {
    std::size_t rows = 0;
    const auto problem = run.csv->each([&](const sheets::CsvLabel& row) {
      const std::size_t number = rows++ * static_cast<std::size_t>(copies) + 1;
      sheets::MadeLabel made =
          sheets::make_label(text, layouts::text_lines(row.text), from, row.data, number);
      // This row passed the same test in the checking pass, so a refusal now means that the file's
      // contents are no longer those that were checked and measured.
      if (!made.refused.empty()) {
        refused = options.csv + " changed while it was read (" + made.refused +
                  "); the labels stop there";
        return false;
      }
      // `more` is asked before each copy and not just each row, so a picture can stop among the
      // copies of one row once its sheet is drawn.
      for (int c = 0; c < copies && more(); ++c) {
        stream.add(made.label);
        progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
      }
      return more();
    });
    if (problem) refused = *problem;
  } else {
    for (layouts::LabelText& label : held.labels) {
      if (!more()) break;
      // The label can be given away: measuring is over, and the total was taken before this loop.
      stream.add(std::move(label));
      progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    }
  }
  progress.done();
  // Thrown before finish_pdf and before the caller reaches OutputWriter::finish(), so a run that
  // breaks off midway leaves no partly drawn document at the output path.
  if (!refused.empty()) {
    std::cerr << "tagsmith: " << refused << '\n';
    throw Failure::told(1);
  }
  // Draws the last sheet when the labels did not fill it. A picture that already has its first
  // sheet needs none.
  if (more()) stream.finish();
  // A run of no labels is one empty sheet.
  if (stream.sheets() == 0) draw([](cairo_t*) {}, 0);
  // Comes after the stream's last sheet, since that sheet is still a page to be added.
  if (pdf) finish_pdf(*pdf, write_failed);
  // Counted from the labels and not taken from the stream, which stops after one sheet for a
  // picture, while preview_sheets has to tell how many there would be.
  out.sheets = sheets_for(total, options.start, stock.cells());
  out.labels = static_cast<int>(total);
  return out;
}

// A PDF goes into `to` page by page when given.
Sheets sheets_of(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, Format format, double dpi,
                 OutputWriter* to = nullptr) {
  // The options are checked against each other before the catalog or any address is read. The text
  // layouts then leave by their own function, which has no use for `single`: that chooses the
  // glyphs of the framed label.
  const sheets::TextOptions text = text_options(options);
  if (text.kind != layouts::Kind::framed) {
    return text_sheets_of(entries, copies, options, text, format, dpi, to);
  }
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock& stock = find_stock(all, options.stock);
  check_start(options, stock);
  const GlyphSet& glyphs = single ? single_line_glyphs : double_line_glyphs;
  Progress progress(options.quiet);
  Run run = checked_run(entries, copies, options, sheets::LineKind::unicode, progress);
  check_readable(run, glyphs, stock);
  // The sheets are drawn as they fill: only one sheet's labels are held.
  Sheets out;
  out.stock = stock;
  std::exception_ptr write_failed;
  sheets::OutputSink sink = pdf_sink(to, out.pdf_or_picture, write_failed);
  std::optional<sheets::PdfStream> pdf;
  if (format == Format::pdf) pdf.emplace(stock.page, sink);
  // The painter holds one sheet at a time, so it is asked for its sheet 0 whatever `sheet` says;
  // `sheet` is the place in the whole run and decides only what a picture shows.
  sheets::SheetStream stream(stock, options.start, [&](sheets::SheetPainter& painter, int sheet) {
    if (pdf) {
      pdf->page([&painter](cairo_t* cr) { painter.draw(cr, 0); });
    } else if (sheet == 0) {
      out.pdf_or_picture = picture_of(format, stock.page, 1, dpi,
                                      [&painter](cairo_t* cr, int) { painter.draw(cr, 0); });
    }
  });
  progress.drawing(run.labels);
  feed(run, glyphs, [&](const sheets::FedLabel& label) {
    stream.add(render::label_page(label.label));
    progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    // A picture shows the first sheet only: the rest need not be drawn.
    return pdf || stream.sheets() == 0;
  });
  // Draws the sheet still being filled, or an empty one for a run without labels. A picture comes
  // here only when the labels did not complete its first sheet.
  if (pdf || stream.sheets() == 0) stream.finish();
  progress.done();
  if (pdf) finish_pdf(*pdf, write_failed);
  out.sheets = sheets_for(run.labels, options.start, stock.cells());
  out.labels = static_cast<int>(run.labels);
  return out;
}

// The stock command's options. The parser writes into these fields and run_stock reads them
// afterwards; an empty string means that the option was not given.
struct StockArgs {
  std::string stock_file;
  std::string test;
  std::string search;
  std::string output;
  std::string format;
  double dpi = render::kDefaultDpi;
};

void run_stock(const StockArgs& args) {
  const stock::Catalog all = catalog(args.stock_file);
  // Without --test the answer is text on standard output, so a file or format is refused rather
  // than silently ignored.
  if (args.test.empty()) {
    if (!args.output.empty() || !args.format.empty()) refuse("-o and -f go with --test NAME");
    std::cout << (args.search.empty() ? stock_listing(all) : stock_search(all, args.search));
    return;
  }
  if (!args.search.empty()) refuse("--search and --test go one at a time");
  const stock::Stock& stock = find_stock(all, args.test);
  const Format format = picture_format(args.format, args.output);
  const std::string bytes = picture_of(format, stock.page, 1, args.dpi, [&stock](cairo_t* cr, int) {
    sheets::draw_alignment(cr, stock);
  });
  write_output(args.output, bytes, format);
}

}  // namespace

// CLI11 keeps references to these fields and fills them in when it parses, after this function has
// returned. The caller must therefore hold the returned pointer until the command has run.
std::shared_ptr<SheetOptions> add_sheet_options(CLI::App* command, bool with_copies) {
  auto options = std::make_shared<SheetOptions>();
  command->add_option("--stock", options->stock,
                      "Label stock to place the labels on (tagsmith stock lists it)");
  command->add_option("--stock-file", options->stock_file,
                      "Stock definitions to use instead of ~/.config/tagsmith/stock.toml");
  command
      ->add_option("--start", options->start,
                   "Cell of the first sheet to start at, 1 for its top left (with --stock)")
      ->check(whole_number())
      ->check(CLI::Range(1, 100000));
  command->add_option("--csv", options->csv,
                      "One label for each row of this CSV file (columns line1 to line5, or "
                      "as --line1..--line5 or --map say)");
  options->csv_format = add_csv_options(command, false, true);
  command->add_flag("--quiet", options->quiet,
                    "No progress on standard error (shown on a terminal for long runs)");
  // print_sheets takes its copies as an argument and does not look at this field; preview_sheets
  // does.
  if (with_copies) {
    command->add_option("--copies", options->copies, "Labels of each entry, one after another")
        ->check(whole_number())
        ->check(CLI::Range(1, 999));
  }
  // A name added to this list must also be known to kind_named, or text_options would turn it into
  // framed without a word. The list for --symbology depends on symbology_named in the same way.
  command
      ->add_option("--layout", options->layout,
                   "framed (the printer's label), address (the address alone, large), shipping "
                   "(sender small, recipient large, a barcode) or return (the FROM header in "
                   "every cell)")
      ->check(CLI::IsMember({"framed", "address", "shipping", "return"}));
  command->add_option("--barcode", options->barcode,
                      "Each label's barcode from this column of the --csv file");
  command
      ->add_option("--barcode-line", options->barcode_line,
                   "Each label's barcode from this line (1 to 5) of its address")
      ->check(CLI::Range(1, 5));
  command->add_option("--symbology", options->symbology, "code128 (the default), qr or datamatrix")
      ->check(CLI::IsMember({"code128", "qr", "datamatrix"}));
  return options;
}

int preview_sheets(const std::vector<int>& entries, bool single, const SheetOptions& options,
                   const SheetPicture& picture) {
  if (options.stock.empty()) {
    if (options.layout != "framed") {
      refuse("the " + options.layout + " layout is drawn on stock: give --stock NAME (as " +
             "roll-4x6in or \"Avery 5160\"; tagsmith stock lists the stock)");
    }
    refuse("a preview of --csv needs --stock NAME (tagsmith stock lists the stock)");
  }
  const Format format = picture_format(picture.format, picture.output);
  Sheets made;
  if (format == Format::pdf) {
    // Opened before the run is checked, so that a refused output path is told ahead of the work.
    // When sheets_of throws, finish() is not reached and the writer is dropped with nothing
    // written.
    OutputWriter out(picture.output, format);
    made = sheets_of(entries, options.copies, single, options, format, picture.dpi, &out);
    out.finish();
  } else {
    made = sheets_of(entries, options.copies, single, options, format, picture.dpi);
    write_output(picture.output, made.pdf_or_picture, format);
  }
  if (format != Format::pdf && made.sheets > 1) {
    std::cerr << "tagsmith: note: the picture shows the first of " << made.sheets
              << " sheets; a PDF holds them all\n";
  }
  return 0;
}

// Without stock the labels go to the printer one by one through print_batch, whose status becomes
// the command's. With stock the whole run becomes one PDF, held in memory and sent as a single
// job.
int print_sheets(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, const PrintSettings& settings) {
  if (options.stock.empty()) {
    if (options.layout != "framed" || !options.barcode.empty() || options.barcode_line > 0) {
      refuse("the printer's own bytes carry the framed label only: the " + options.layout +
             " layout and barcodes go on stock (--stock NAME), as one PDF job");
    }
    // Each row as the label programs print a label: same routes, same bytes.
    // A printer that prints PDF gets the label's picture, the text as typed;
    // printer bytes stay code page 437.
    std::unique_ptr<PrinterStream> printer;
    // An open printer descriptor takes precedence, since it wants the printer's own bytes; the
    // settings are consulted for a PDF printer only when it is closed.
    const bool pictures =
        !open_for_writing(kPrinterFd) && label_format(settings) == PrintFormat::pdf;
    if (pictures) {
      auto cups = std::make_unique<CupsPrinter>(settings, PasswordPrompt{});
      cups->pictures_only();
      printer = std::move(cups);
    } else {
      printer = open_printer_stream(settings);
    }
    Progress progress(options.quiet);
    // The printer is chosen before the addresses are checked because it decides what their lines
    // may hold: Unicode for pictures, code page characters for printer bytes.
    Run run =
        checked_run(entries, copies, options,
                    pictures ? sheets::LineKind::unicode : sheets::LineKind::code_page, progress);
    const GlyphSet& glyphs = single ? single_line_glyphs : double_line_glyphs;
    progress.drawing(run.labels);
    const int status = sheets::print_batch(
        [&](const sheets::LabelSink& sink) {
          feed(run, glyphs, [&](const sheets::FedLabel& label) {
            // The sink's answer is passed back to feed, so that print_batch can stop the run.
            // Progress counts from 1, so address 0 is shown as 1.
            const bool go_on = sink(label);
            progress.printed(label.address + 1);
            return go_on;
          });
        },
        run.labels, *printer, std::cout, std::cerr);
    progress.done();
    return status;
  }
  if (open_for_writing(kPrinterFd)) {
    std::cerr << "tagsmith: descriptor 4 is a printer stream, which takes the printer's own bytes "
                 "label by label; a sheet of labels is a PDF page for the print service. Print "
                 "the sheets without descriptor 4 open, or write them with tagsmith preview "
                 "--stock NAME -o FILE.pdf; nothing was printed\n";
    return 1;
  }
  // No writer is given, so the PDF comes back in the result and is moved into the job below. The
  // stock and the counts stay behind for the messages.
  Sheets made = sheets_of(entries, copies, single, options, Format::pdf, render::kDefaultDpi);
  // An empty answer is the plain success told at the end. Otherwise a job still on its way also
  // ends with status 0, while a waiting, unconfirmed or failed one ends with 1.
  if (const auto news =
          sheets::send_sheet_job(std::move(made.pdf_or_picture), made.stock, settings.timeout)) {
    if (news->on_its_way) {
      std::cout << "Sent " << text::count_of(made.labels, "label", "labels") << " on "
                << text::count_of(made.sheets, "sheet", "sheets") << " of " << made.stock.name
                << " to the print service as one job; not yet printed when tagsmith stopped "
                   "looking: "
                << news->why << ".\n";
      return 0;
    }
    if (news->waiting) {
      // Sending again would print them twice once the queue goes on.
      std::cerr << "tagsmith: the labels are waiting to be printed: " << news->why
                << "; the job stays with the print service\n";
    } else if (news->unconfirmed) {
      std::cerr << "tagsmith: " << news->why << '\n';
    } else {
      std::cerr << "tagsmith: the labels were not printed: " << news->why << '\n';
    }
    return 1;
  }
  std::cout << "Sent " << text::count_of(made.labels, "label", "labels") << " on "
            << text::count_of(made.sheets, "sheet", "sheets") << " of " << made.stock.name
            << " to the print service as one job.\n";
  return 0;
}

void add_stock_commands(CLI::App& app) {
  auto args = std::make_shared<StockArgs>();
  CLI::App* command = app.add_subcommand(
      "stock", "Lists the label stock (sheets and rolls), or makes an alignment sheet of one");
  command->add_option("--test", args->test,
                      "Alignment sheet of this stock: each label's outline and number, rulers");
  command->add_option("--search", args->search,
                      "Stock and label templates whose brand, part or description holds TEXT");
  command->add_option("-o,--output", args->output, "File for the alignment sheet (pdf, png, svg)");
  command->add_option("-f,--format", args->format, "pdf, png or svg");
  command->add_option("--dpi", args->dpi, "Resolution of a PNG")
      ->default_val(render::kDefaultDpi)
      ->check(decimal_number())
      ->check(CLI::Range(10.0, 1200.0));
  command->add_option("--stock-file", args->stock_file,
                      "Stock definitions to use instead of ~/.config/tagsmith/stock.toml");
  // The lambda holds its own copy of the shared pointer, which keeps the fields alive for parsing
  // and for run_stock after this function has returned.
  command->callback([args] { run_stock(*args); });
}

}  // namespace tagsmith::cli
