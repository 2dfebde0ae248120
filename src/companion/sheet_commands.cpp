// The stock command, and preview and print of labels on sheets and rolls
// or from CSV.
#include "companion/sheet_commands.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <utility>

#include "book_edits/book_files.hpp"
#include "companion/commands.hpp"
#include "companion/csv_options.hpp"
#include "companion/language_output.hpp"
#include "companion/numbers.hpp"
#include "companion/output_file.hpp"
#include "companion/progress.hpp"
#include "companion/stock_listing.hpp"
#include "designs/design.hpp"
#include "designs/design_run.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "layouts/label_text.hpp"
#include "print/cups/cups_printer.hpp"
#include "print/cups/open_printer.hpp"
#include "print/fd_printer.hpp"
#include "print/printer.hpp"
#include "raster/languages.hpp"
#include "render/label_page.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"
#include "render/surfaces.hpp"
#include "render/units.hpp"
#include "sheets/alignment.hpp"
#include "sheets/batch_print.hpp"
#include "sheets/csv_batch.hpp"
#include "sheets/label_feed.hpp"
#include "sheets/label_sources.hpp"
#include "sheets/pdf_stream.hpp"
#include "sheets/ranges.hpp"
#include "sheets/run_pages.hpp"
#include "sheets/sheet_job.hpp"
#include "sheets/sheet_layout.hpp"
#include "sheets/sheet_output.hpp"
#include "sheets/sheet_stream.hpp"
#include "sheets/text_labels.hpp"
#include "stock/catalog.hpp"
#include "stock/placement.hpp"
#include "stock/stock_file.hpp"
#include "text/plural.hpp"

namespace tagsmith::cli {
namespace {

// A fault in what was asked for: told, and status 2.
[[noreturn]] void refuse(const std::string& why) { throw Misuse(why); }

stock::Catalog catalog(const std::string& stock_file) {
  // The template database is read only when a name needs it; its files
  // that could not be read are told then.
  stock::LoadedCatalog loaded =
      stock::load_catalog(stock_file, [](const stock::TemplateDb& templates) {
        for (const std::string& problem : templates.problems) {
          std::cerr << "tagsmith: warning: template file not read: " << stock::printable(problem)
                    << '\n';
        }
      });
  if (loaded.error) refuse(loaded.error->message());
  return std::move(loaded.catalog);
}

const stock::Stock& find_stock(const stock::Catalog& all, const std::string& name) {
  const stock::Stock* found = all.find(name);
  if (found == nullptr) refuse(no_such_stock(all, name));
  return *found;
}

// The stock as it goes to the printer: on the paper --paper names, 10 mm
// from its top left, where one is named.
stock::Stock placed_stock(const stock::Catalog& all, const SheetOptions& options) {
  const stock::Stock& stock = find_stock(all, options.stock);
  if (options.paper.empty()) return stock;
  auto placed = stock::on_named_paper(stock, options.paper);
  if (!placed) {
    refuse("a page of " + stock.name + " does not fit on " +
           (options.paper == "a4" ? "A4" : "Letter") + " (--paper)");
  }
  return *placed;
}

// A sheet is a picture: PDF, PNG or SVG, from -f or the file's name;
// `command` is the one whose --help a wrong format is sent to.
Format picture_format(const std::string& format, const std::string& output,
                      const std::string& command) {
  Format f = Format::pdf;
  if (!format.empty() || (!output.empty() && output != "-"))
    f = choose_format(format, output, command);
  if (f != Format::pdf && f != Format::png && f != Format::svg && !is_printer_language(f)) {
    refuse(
        "sheets of labels are pictures: write them as pdf, png or svg, or for a label "
        "printer as zpl, epl or tspl");
  }
  return f;
}

// Each sheet (each label of a roll) as a label of a printer's language,
// where the format is one; else a PDF, or the first sheet as a picture.
sheets::SheetFormat sheet_format(Format format, double dpi) {
  sheets::SheetFormat out;
  out.dpi = dpi;
  if (const auto language = language_of(format)) {
    out.kind = sheets::SheetFormat::Kind::language;
    out.language = *language;
  } else if (format == Format::png) {
    out.kind = sheets::SheetFormat::Kind::png;
  } else if (format == Format::svg) {
    out.kind = sheets::SheetFormat::Kind::svg;
  }
  return out;
}

// The labels go to `out` as they are made, where it is given (a run of
// any length in little memory).
using LanguageOut = std::function<void(std::string_view)>;

// Where a PDF of sheets goes as its pages are finished: to `out` (the
// output file's temporary file) when given, else into `held`. A write
// that fails is kept in `failed`, to be told rather than cairo's word.
sheets::OutputSink pdf_sink(const LanguageOut& out, std::string& held, std::exception_ptr& failed) {
  if (!out) return sheets::OutputSink(&held);
  return sheets::OutputSink([&out, &failed](std::string_view bytes) {
    if (failed) return false;
    try {
      out(bytes);
      return true;
    } catch (...) {
      failed = std::current_exception();
      return false;
    }
  });
}

void finish_sheets(sheets::SheetOutput& output, const std::exception_ptr& failed) {
  try {
    output.finish();
  } catch (...) {
    if (failed) std::rethrow_exception(failed);
    throw;
  }
  if (failed) std::rethrow_exception(failed);
}

// The run's addresses: entries of add.dta, or a CSV batch checked whole in
// one pass. Nothing goes on when one is bad.
struct Run {
  sheets::LabelRun entries;
  std::unique_ptr<sheets::CsvBatch> csv;
  int copies = 1;
  bool collate = false;
  std::size_t labels = 0;
};

// How --csv is read: its lines, the barcode's template and the sort key.
book::CsvInput batch_input(const SheetOptions& options) {
  book::CsvInput input = csv_input(*options.csv_format, options.stock_file);
  input.settings.data_template =
      options.barcode.empty() && options.barcode_line == 0 ? input.mapped_barcode : options.barcode;
  input.settings.data_line = options.barcode_line;
  input.settings.sort_template = options.sort;
  return input;
}

sheets::Ranges ranges_of(const std::string& option, const std::string& text) {
  if (text.empty()) return {};
  const auto ranges = sheets::Ranges::parse(text);
  if (!ranges) {
    refuse(option + " takes numbers from 1 and ranges of them, as 1-50,60 or 3-: not " + text);
  }
  return *ranges;
}

// Rows skipped for want of an address are told, by number.
void tell_skipped(const sheets::Skipped& skipped, std::ostream& out) {
  if (skipped.count == 0) return;
  out << "tagsmith: skipped " << text::count_of(skipped.count, "row", "rows")
      << " with no address (every address line empty): ";
  for (std::size_t i = 0; i < skipped.rows.size(); ++i) {
    out << (i == 0 ? "row" : "") << (i == 0 && skipped.count > 1 ? "s " : (i == 0 ? " " : ", "))
        << skipped.rows[i];
  }
  if (skipped.count > skipped.rows.size()) {
    out << " and " << skipped.count - skipped.rows.size() << " more";
  }
  out << '\n';
}

// `check_row` sees each label of a CSV file in the checking pass, and may find
// fault with it.
Run checked_run(const std::vector<int>& entries, int copies, const SheetOptions& options,
                sheets::LineKind kind, Progress& progress,
                std::function<std::optional<std::string>(const sheets::CsvLabel&)> check_row = {},
                const std::function<void(book::CsvSettings&)>& reading = {}) {
  if (!options.csv.empty() && !entries.empty()) {
    refuse("give entry numbers or --csv FILE, not both");
  }
  if (options.csv.empty() && entries.empty()) refuse("give entry numbers, or --csv FILE");
  if (options.csv.empty() && (!options.rows.empty() || !options.sort.empty())) {
    refuse("--rows and --sort choose rows of --csv FILE; entries go in the order given");
  }
  Run run;
  run.copies = copies;
  run.collate = options.collate;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  if (options.csv.empty()) {
    run.entries = sheets::run_of_entries(entries, copies);
    if (options.collate) {
      std::vector<int> indexes;
      indexes.reserve(entries.size());
      for (const int n : entries) indexes.push_back(n - 1);
      run.entries.order = stock::in_sets(indexes, copies);
    }
    problems = run.entries.problems;
    warnings = run.entries.warnings;
    run.labels = run.entries.order.size();
  } else {
    sheets::RowChoice choice;
    choice.rows = ranges_of("--rows", options.rows);
    book::CsvInput input = batch_input(options);
    if (reading) reading(input.settings);
    run.csv = std::make_unique<sheets::CsvBatch>(options.csv, std::move(input), kind, choice);
    run.csv->check_row = std::move(check_row);
    run.csv->progress = [&progress](std::size_t rows) { progress.checked(rows); };
    if (run.csv->check(problems, warnings)) {
      run.entries.header = sheets::run_header(warnings);
      run.labels = run.csv->rows() * static_cast<std::size_t>(copies);
    }
    progress.checked_all();
  }
  if (!problems.empty()) {
    const std::string where = options.csv.empty() ? "" : options.csv + ": ";
    for (const std::string& problem : problems)
      std::cerr << "tagsmith: " << where << problem << '\n';
    std::cerr << "tagsmith: nothing was printed or written\n";
    throw Failure::reported(1);
  }
  // The address layout draws no FROM block: a missing header.dta is no news.
  if (options.layout == "address") {
    if (const auto no_header = book::missing_header()) std::erase(warnings, *no_header);
  }
  for (const std::string& warning : warnings) std::cerr << "tagsmith: warning: " << warning << '\n';
  if (run.csv) {
    tell_skipped(run.csv->skipped(), std::cerr);
    if (run.labels == 0) {
      std::cerr << "tagsmith: " << options.csv
                << ": no row has an address; nothing was printed or written\n";
      throw Failure::reported(1);
    }
  }
  return run;
}

// Each CSV row's copies: together (1 1 2 2), or in sets (1 2 1 2).
std::optional<std::string> each_copy(Run& run,
                                     const std::function<bool(const sheets::CsvLabel&)>& take) {
  return sheets::each_copy(*run.csv, run.copies, run.collate, take);
}

// Each label of the run in order, until `sink` says stop.
void feed(Run& run, const GlyphSet& glyphs, const sheets::LabelSink& sink) {
  if (!run.csv) {
    sheets::feed_entries(run.entries, glyphs, sink);
    return;
  }
  // In sets: each set a reading of the file, as the label programs print them.
  const int sets = run.collate ? run.copies : 1;
  bool stopped = false;
  for (int set = 0; set < sets && !stopped; ++set) {
    if (const auto problem =
            sheets::feed_csv(*run.csv, run.entries.header, run.collate ? 1 : run.copies, glyphs,
                             [&](const sheets::BatchLabel& label) {
                               stopped = !sink(label);
                               return !stopped;
                             })) {
      std::cerr << "tagsmith: " << *problem << '\n';
      throw Failure::reported(1);
    }
  }
}

// Too small a stock for the widest label is refused before anything is drawn.
void check_readable(Run& run, const GlyphSet& glyphs, const stock::Stock& stock) {
  std::vector<render::Page> pages;
  if (run.csv) {
    pages.push_back(render::label_page(
        sheets::widest_label(run.entries.header, run.csv->widest_line1(), glyphs)));
  } else {
    feed(run, glyphs, [&pages](const sheets::BatchLabel& label) {
      pages.push_back(render::label_page(label.label));
      return true;
    });
  }
  if (const auto why = sheets::unreadable(pages, stock)) refuse(*why);
}

struct Sheets {
  stock::Stock stock;
  std::string pdf_or_picture;
  int sheets = 0;
  int labels = 0;
  bool dry_run = false;  // nothing was drawn
  // A PDF of drawn labels spools here instead, however long it grows.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> spool{nullptr, &std::fclose};
  // The PDF's bytes, for a print job.
  std::string bytes() {
    if (!spool) return std::move(pdf_or_picture);
    std::string all;
    std::rewind(spool.get());
    char piece[1 << 16];
    for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, spool.get())) > 0;) {
      all.append(piece, n);
    }
    return all;
  }
};

// Where a PDF of drawn labels goes: a temporary file when one can be had.
sheets::OutputSink pdf_sink(Sheets& out, Format format) {
  if (format == Format::pdf) out.spool.reset(std::tmpfile());
  return out.spool ? sheets::OutputSink(out.spool.get()) : sheets::OutputSink(&out.pdf_or_picture);
}

void write_sheets(const std::string& output, Sheets& made, Format format) {
  if (!made.spool) return write_output(output, made.pdf_or_picture, format);
  if (std::fflush(made.spool.get()) != 0 || std::ferror(made.spool.get())) {
    throw Failure("the PDF could not be spooled to a temporary file; nothing was written");
  }
  write_output(output, made.spool.get(), format);
}

// A PDF streamed to `to` (the output file) when given, else spooled or held.
sheets::OutputSink sheet_sink(Sheets& out, Format format, const LanguageOut& to,
                              std::exception_ptr& failed) {
  if (to && format == Format::pdf) return pdf_sink(to, out.pdf_or_picture, failed);
  return pdf_sink(out, format);
}

// Where a run's sheets go as they are drawn (a PDF, a picture, a printer's
// language), and what the run made once it is finished.
class SheetTarget {
 public:
  SheetTarget(const stock::Stock& stock, Format format, double dpi, const sheets::RunPages& pages,
              const LanguageOut& to)
      : out_(made_on(stock)),
        sink_(sheet_sink(out_, format, to, write_failed_)),
        output_(sheet_format(format, dpi), stock.page, pages, sink_, out_.pdf_or_picture, to),
        pages_(pages) {}
  SheetTarget(const SheetTarget&) = delete;
  SheetTarget& operator=(const SheetTarget&) = delete;

  // What a sheet stream calls with each full sheet.
  auto draw() {
    return [this](const sheets::Paint& paint, int sheet) { output_.sheet(paint, sheet); };
  }
  sheets::SheetOutput& output() { return output_; }
  // Ends the output; the sheets and labels the chosen pages hold.
  Sheets finish() {
    finish_sheets(output_, write_failed_);
    out_.sheets = static_cast<int>(pages_.chosen_sheets());
    out_.labels = static_cast<int>(pages_.chosen_labels());
    return std::move(out_);
  }

 private:
  static Sheets made_on(const stock::Stock& stock) {
    Sheets out;
    out.stock = stock;
    return out;
  }
  Sheets out_;
  std::exception_ptr write_failed_;
  sheets::OutputSink sink_;
  sheets::SheetOutput output_;
  const sheets::RunPages& pages_;
};

// The run's sheets as --pages chooses them; a choice past the run is refused.
sheets::RunPages run_pages(const SheetOptions& options, std::size_t labels,
                           const stock::Stock& stock) {
  sheets::RunPages pages(labels, options.start, stock.cells(), ranges_of("--pages", options.pages));
  if (pages.chosen_sheets() == 0) {
    refuse("--pages " + options.pages + ": the run makes " +
           text::count_of(pages.sheets(), "sheet", "sheets") + " of " + stock.name);
  }
  return pages;
}

// A dry run says what it would have made, and makes nothing.
Sheets dry_run_of(const sheets::RunPages& pages, const stock::Stock& stock) {
  std::cout << "Dry run: " << text::count_of(pages.chosen_labels(), "label", "labels") << " on "
            << text::count_of(pages.chosen_sheets(), "sheet", "sheets") << " of " << stock.name;
  if (!pages.all()) {
    std::cout << " (--pages " << pages.chosen_text() << " of "
              << text::count_of(pages.sheets(), "sheet", "sheets") << ")";
  }
  std::cout << "; nothing was printed or written.\n";
  Sheets out;
  out.stock = stock;
  out.dry_run = true;
  return out;
}

// The layout and barcode options, checked against each other.
sheets::TextOptions text_options(const SheetOptions& options) {
  sheets::TextOptions text;
  text.kind = layouts::kind_named(options.layout).value_or(layouts::Kind::framed);
  text.barcode = options.barcode;
  text.barcode_line = options.barcode_line;
  text.symbology = layouts::symbology_named(options.symbology).value_or(text.symbology);
  if (!options.barcode.empty() && options.barcode_line > 0) {
    refuse("give --barcode TEMPLATE or --barcode-line N, not both");
  }
  if (!options.barcode.empty() && options.csv.empty()) {
    refuse(
        "--barcode TEMPLATE takes each label's barcode from the columns of --csv FILE; for a "
        "line of the address give --barcode-line N");
  }
  const bool with_barcodes =
      text.kind == layouts::Kind::address || text.kind == layouts::Kind::shipping;
  if (text.wants_barcode() && !with_barcodes) {
    refuse(
        "barcodes go on the address and shipping layouts: give --layout shipping (or "
        "address)");
  }
  // A mapping may hold the barcode too; the command line's wins.
  if (with_barcodes && !text.wants_barcode() && !options.csv.empty()) {
    text.barcode = csv_input(*options.csv_format, options.stock_file).mapped_barcode;
  }
  return text;
}

void check_start(const SheetOptions& options, const stock::Stock& stock) {
  if (options.start < 1 || options.start > stock.cells()) {
    refuse("--start must be a cell of the sheet: 1 to " + std::to_string(stock.cells()) + " on " +
           stock.name);
  }
}

// A CSV row's barcode data, when the labels have barcodes.
std::optional<std::string> csv_data(const sheets::TextOptions& text, const sheets::CsvLabel& row) {
  if (!text.wants_barcode()) return std::nullopt;
  return row.data;
}

// The labels of a run drawn from their text, one size for them all: a CSV
// batch of any length is read twice, once to check and measure every row,
// once to draw; entries and return labels are few and held.
Sheets text_sheets_of(const std::vector<int>& entries, int copies, const SheetOptions& options,
                      const sheets::TextOptions& text, Format format, double dpi,
                      const LanguageOut& language_out) {
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock stock = placed_stock(all, options);
  check_start(options, stock);
  Progress progress(options.quiet);
  layouts::RunFitter fitter(text.kind, stock, layouts::cairo_measure());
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
    const AddressRecord header = book::load_header();
    from = layouts::text_lines(header);
    run = checked_run(entries, copies, options, sheets::LineKind::text, progress,
                      [&](const sheets::CsvLabel& row) -> std::optional<std::string> {
                        sheets::MadeLabel made =
                            sheets::make_label(text, row, from, csv_data(text, row));
                        if (!made.refused.empty()) return std::move(made.refused);
                        // Too small a stock for a barcode is the run's fault, not the row's.
                        if (refused.empty() && !fitter.add(made.label)) {
                          refused = fitter.result().refused;
                        }
                        return std::nullopt;
                      });
  }
  if (refused.empty()) refused = held.refused;
  if (!refused.empty()) refuse(refused);
  for (const layouts::LabelText& label : held.labels) {
    if (!fitter.add(label)) break;
  }
  const layouts::RunFit fit = fitter.result();
  if (!fit.refused.empty()) refuse(fit.refused);

  const std::size_t total = run.csv ? run.labels : held.labels.size();
  const sheets::RunPages pages = run_pages(options, total, stock);
  if (options.dry_run) return dry_run_of(pages, stock);

  // The sheets are drawn as they fill: only one sheet's labels are held.
  SheetTarget target(stock, format, dpi, pages, language_out);
  const auto draw = target.draw();
  sheets::SheetOutput& output = target.output();
  sheets::TextPainter painter(text.kind, stock.padding, fit.sizes);
  sheets::SheetStream<layouts::LabelText> stream(stock, options.start, painter, draw);
  // A picture shows the first sheet only, and --pages its sheets: the rest
  // need not be drawn.
  const auto more = [&] { return output.wants_more(stream.sheets()); };
  progress.drawing(total);
  if (run.csv) {
    const auto problem = each_copy(run, [&](const sheets::CsvLabel& row) {
      sheets::MadeLabel made = sheets::make_label(text, row, from, csv_data(text, row));
      if (!made.refused.empty()) {
        refused = options.csv + " changed while it was read (" + made.refused +
                  "); the labels stop there";
        return false;
      }
      stream.add(std::move(made.label));
      progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
      return more();
    });
    if (problem) refused = *problem;
  } else {
    for (layouts::LabelText& label : held.labels) {
      if (!more()) break;
      stream.add(std::move(label));
      progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    }
  }
  progress.done();
  if (!refused.empty()) {
    std::cerr << "tagsmith: " << refused << '\n';
    throw Failure::reported(1);
  }
  if (more()) stream.finish();
  // A run of no labels is one empty sheet.
  if (stream.sheets() == 0) output.empty_sheet();
  return target.finish();
}

// The labels of a run drawn as the shop's own design: every label checked
// before anything is drawn, as the layouts are.
Sheets design_sheets_of(const std::vector<int>& entries, int copies, const SheetOptions& options,
                        Format format, double dpi, const LanguageOut& language_out) {
  if (!options.barcode.empty() || options.barcode_line > 0) {
    refuse("the design " + options.layout +
           " places its own barcodes: leave out --barcode and --barcode-line");
  }
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock stock = placed_stock(all, options);
  check_start(options, stock);
  const std::string file =
      options.stock_file.empty() ? stock::default_stock_file() : options.stock_file;
  const designs::LoadedDesign loaded = designs::load_design(file, options.layout);
  if (!loaded.design) refuse(loaded.refused);
  const designs::Design& design = *loaded.design;
  if (const auto off = designs::off_label(design, stock)) refuse(*off);
  designs::DesignPainter painter(design);
  Progress progress(options.quiet);
  const std::vector<std::string> from = layouts::text_lines(book::load_header());
  Run run;
  designs::EntryFields entry_fields;
  std::vector<designs::DesignLabel> held;
  if (options.csv.empty()) {
    run = checked_run(entries, copies, options, sheets::LineKind::unicode, progress);
    if (auto bound = entry_fields.bind(design); !bound) refuse(bound.error().message);
    for (const int record : run.entries.order) {
      held.push_back(entry_fields.label_of(run.entries.records.at(static_cast<std::size_t>(record)),
                                           record + 1, from));
      if (const auto why = painter.check(held.back())) refuse(*why);
    }
  } else {
    run = checked_run(
        entries, copies, options, sheets::LineKind::text, progress,
        [&](const sheets::CsvLabel& row) { return painter.check(designs::label_of(row, from)); },
        [&design](book::CsvSettings& settings) { designs::read_fields(design, settings); });
  }
  const std::size_t total = run.csv ? run.labels : held.size();
  const sheets::RunPages pages = run_pages(options, total, stock);
  if (options.dry_run) return dry_run_of(pages, stock);

  // The sheets are drawn as they fill: only one sheet's labels are held.
  SheetTarget target(stock, format, dpi, pages, language_out);
  const auto draw = target.draw();
  sheets::SheetOutput& output = target.output();
  sheets::SheetStream<designs::DesignLabel> stream(stock, options.start, painter, draw);
  const auto more = [&] { return output.wants_more(stream.sheets()); };
  const auto add = [&](const designs::DesignLabel& label) {
    stream.add(label);
    progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    return more();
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
  progress.done();
  if (!refused.empty()) {
    std::cerr << "tagsmith: " << refused << '\n';
    throw Failure::reported(1);
  }
  if (more()) stream.finish();
  if (stream.sheets() == 0) output.empty_sheet();
  return target.finish();
}

// A PDF goes into `to` page by page when given.
Sheets sheets_of(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, Format format, double dpi,
                 const LanguageOut& language_out = {}) {
  if (!layouts::kind_named(options.layout)) {
    return design_sheets_of(entries, copies, options, format, dpi, language_out);
  }
  const sheets::TextOptions text = text_options(options);
  if (text.kind != layouts::Kind::framed) {
    return text_sheets_of(entries, copies, options, text, format, dpi, language_out);
  }
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock stock = placed_stock(all, options);
  check_start(options, stock);
  const GlyphSet& glyphs = single ? single_line_glyphs : double_line_glyphs;
  Progress progress(options.quiet);
  Run run = checked_run(entries, copies, options, sheets::LineKind::unicode, progress);
  check_readable(run, glyphs, stock);
  const sheets::RunPages pages = run_pages(options, run.labels, stock);
  if (options.dry_run) return dry_run_of(pages, stock);
  // The sheets are drawn as they fill: only one sheet's labels are held.
  SheetTarget target(stock, format, dpi, pages, language_out);
  const auto draw = target.draw();
  sheets::SheetOutput& output = target.output();
  sheets::FramedPainter painter(stock.padding);
  sheets::SheetStream<render::Page> stream(stock, options.start, painter, draw);
  // A picture shows the first sheet only, and --pages its sheets: the rest
  // need not be drawn.
  const auto more = [&] { return output.wants_more(stream.sheets()); };
  progress.drawing(run.labels);
  feed(run, glyphs, [&](const sheets::BatchLabel& label) {
    stream.add(render::label_page(label.label));
    progress.drawn(static_cast<std::size_t>(stream.labels()), stream.sheets());
    return more();
  });
  if (more()) stream.finish();
  progress.done();
  return target.finish();
}

struct StockArgs {
  std::string stock_file;
  std::string test;
  std::string search;
  std::string show;
  std::string output;
  std::string format;
  double dpi = render::kDefaultDpi;
};

void run_stock(const StockArgs& args) {
  const stock::Catalog all = catalog(args.stock_file);
  if (!args.show.empty()) {
    if (!args.test.empty() || !args.search.empty() || !args.output.empty() ||
        !args.format.empty()) {
      refuse("--show NAME goes alone");
    }
    std::cout << stock_details(find_stock(all, args.show));
    return;
  }
  if (args.test.empty()) {
    if (!args.output.empty() || !args.format.empty()) refuse("-o and -f go with --test NAME");
    std::cout << (args.search.empty() ? stock_listing(all) : stock_search(all, args.search));
    const std::string file =
        args.stock_file.empty() ? stock::default_stock_file() : args.stock_file;
    const std::vector<std::string> designs = designs::design_names(file);
    if (args.search.empty() && !designs.empty()) {
      std::string names;
      for (const std::string& name : designs) names += (names.empty() ? "" : ", ") + name;
      std::cout << "\nDesigns of " << stock::printable(file)
                << " (--layout NAME): " << stock::printable(names) << "\n";
    }
    return;
  }
  if (!args.search.empty()) refuse("--search and --test go one at a time");
  const stock::Stock& stock = find_stock(all, args.test);
  const Format format = picture_format(args.format, args.output, "stock");
  const std::string bytes = sheets::alignment_picture(sheet_format(format, args.dpi), stock);
  write_output(args.output, bytes, format);
}

}  // namespace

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
      ->check(CLI::Range(1, 100000))
      ->each([options](const std::string&) { options->start_given = true; });
  command->add_option("--csv", options->csv,
                      "One label for each row of this CSV file (columns line1 to line5, or "
                      "as --line1..--line8 or --map say)");
  options->csv_format = add_csv_options(command, false, true);
  command->add_flag("--quiet", options->quiet,
                    "No progress on standard error (shown on a terminal for long runs)");
  if (with_copies) {
    command->add_option("--copies", options->copies, "Labels of each entry, one after another")
        ->check(whole_number())
        ->check(CLI::Range(1, 999));
  } else {
    command
        ->add_option("--paper", options->paper,
                     "Each page of the stock on a sheet of letter or a4, 10 mm from its top left "
                     "(a roll's label on a printer that holds only that)")
        ->check(CLI::IsMember({"letter", "a4"}));
  }
  // The four layouts, or a design of the stock file (--stock-file, defined
  // above, is read before this is checked).
  const CLI::Validator layouts(
      [options](std::string& name) -> std::string {
        if (layouts::kind_named(name)) return {};
        const std::string file =
            options->stock_file.empty() ? stock::default_stock_file() : options->stock_file;
        std::string all = "framed,address,shipping,return";
        for (const std::string& design : designs::design_names(file)) {
          if (design == name) return {};
          all += "," + design;
        }
        return name + " not in {" + all + "}";
      },
      "{framed,address,shipping,return}");
  command
      ->add_option("--layout", options->layout,
                   "framed (the printer's label), address (the address alone, large), shipping "
                   "(sender small, recipient large, a barcode), return (the FROM header in "
                   "every cell), or a design kept as [design.NAME] in the stock file")
      ->check(layouts);
  command->add_option("--barcode", options->barcode,
                      "Each label's barcode from this template of the --csv file's columns, as "
                      "'{Name}' (or a column's name alone)");
  command
      ->add_option("--barcode-line", options->barcode_line,
                   "Each label's barcode from this line (1 to 8) of its address, as the "
                   "template or the file gives it")
      ->check(CLI::Range(1, 8));
  command->add_option("--rows", options->rows,
                      "Only these rows of --csv, counted from the first under the header: 1-50,60");
  command->add_option("--sort", options->sort,
                      "Labels of --csv in the order of this template, as '{Shipping Zip}'");
  command->add_option("--pages", options->pages,
                      "Only these sheets of a run on --stock: 3, 2-4 or 1,5-");
  command->add_flag("--dry-run", options->dry_run,
                    "Read and check everything, say what would be made; print and write nothing");
  command->add_flag("--collate", options->collate,
                    "Copies in sets (1 2 3 1 2 3), not together (1 1 2 2 3 3)");
  command
      ->add_option("--symbology", options->symbology,
                   "code128 (the default), ean13, upca, code39, gs1-128, pdf417, qr or datamatrix")
      ->check(CLI::IsMember(
          {"code128", "ean13", "upca", "code39", "gs1-128", "pdf417", "qr", "datamatrix"}));
  return options;
}

// Options that only a run on stock takes.
void check_stock_options(const SheetOptions& options) {
  if (!options.stock.empty()) return;
  if (options.start_given) {
    refuse(
        "--start is a cell of a sheet: give --stock NAME with it (tagsmith stock lists the "
        "stock)");
  }
  if (!options.pages.empty()) {
    refuse("--pages chooses sheets of a run on stock: give --stock NAME with it");
  }
}

int preview_sheets(const std::vector<int>& entries, bool single, const SheetOptions& options,
                   const SheetPicture& picture) {
  check_stock_options(options);
  if (options.stock.empty()) {
    if (options.layout != "framed") {
      refuse("the " + options.layout + " layout is drawn on stock: give --stock NAME (as " +
             "roll-4x6in or \"Avery 5160\"; tagsmith stock lists the stock)");
    }
    if (options.csv.empty()) {
      refuse(
          "that preview is of labels on sheets or rolls: give --stock NAME (tagsmith stock "
          "lists the stock)");
    }
    refuse("a preview of --csv needs --stock NAME (tagsmith stock lists the stock)");
  }
  const Format format = picture_format(picture.format, picture.output, "preview");
  const double dpi =
      is_printer_language(format) ? head_dpi(picture.dpi, picture.dpi_given) : picture.dpi;
  Sheets made;
  if ((format == Format::pdf || is_printer_language(format)) && !options.dry_run) {
    // A batch's PDF, or a label printer's file of a day's labels, is
    // written as it is made.
    OutputStream file(picture.output, format);
    made = sheets_of(entries, options.copies, single, options, format, dpi,
                     [&file](std::string_view bytes) { file.write(bytes); });
    file.finish();
    if (is_printer_language(format)) return 0;
  } else {
    made = sheets_of(entries, options.copies, single, options, format, dpi);
    if (made.dry_run) return 0;
    write_sheets(picture.output, made, format);
  }
  if (format != Format::pdf && !is_printer_language(format) && made.sheets > 1) {
    std::cerr << "tagsmith: note: the picture shows the first of " << made.sheets
              << " sheets; a PDF holds them all\n";
  }
  return 0;
}

int print_sheets(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, const PrintSettings& settings) {
  check_stock_options(options);
  if (!options.paper.empty() && options.stock.empty()) {
    refuse("--paper lays the pages of a stock on paper: give --stock NAME");
  }
  if (options.stock.empty()) {
    if (options.layout != "framed" || !options.barcode.empty() || options.barcode_line > 0) {
      refuse("the printer's own bytes carry the framed label only: the " + options.layout +
             " layout and barcodes go on stock (--stock NAME), as one PDF job");
    }
    // Each row as the label programs print a label: same routes, same bytes.
    // A printer that prints PDF, or a label printer, gets the label's
    // picture, the text as typed; printer bytes stay code page 437.
    std::unique_ptr<PrinterStream> printer;
    const bool pictures =
        !open_for_writing(kPrinterFd) && label_format(settings).format != PrintFormat::raw;
    if (options.dry_run) {
      Progress progress(options.quiet);
      const Run run =
          checked_run(entries, copies, options,
                      pictures ? sheets::LineKind::unicode : sheets::LineKind::code_page, progress);
      std::cout << "Dry run: " << text::count_of(run.labels, "label", "labels")
                << ", each a job of its own; nothing was printed or written.\n";
      return 0;
    }
    if (pictures) {
      auto cups = std::make_unique<CupsPrinter>(settings, PasswordPrompt{});
      cups->draw_pdf_with([](const Label& label, const FormatChoice& as) {
        return sheets::label_document(label, as);
      });
      printer = std::move(cups);
    } else {
      printer = open_printer_stream(settings);
    }
    Progress progress(options.quiet);
    Run run =
        checked_run(entries, copies, options,
                    pictures ? sheets::LineKind::unicode : sheets::LineKind::code_page, progress);
    const GlyphSet& glyphs = single ? single_line_glyphs : double_line_glyphs;
    progress.drawing(run.labels);
    const int status = sheets::print_batch(
        [&](const sheets::LabelSink& sink) {
          feed(run, glyphs, [&](const sheets::BatchLabel& label) {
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
  // A label printer gets the labels in its language, drawn at its dots.
  const FormatChoice as =
      options.dry_run ? FormatChoice{PrintFormat::pdf} : sheets::sheet_format(settings);
  const bool language = is_label_language(as.format);
  Sheets made =
      sheets_of(entries, copies, single, options, language ? format_of(as.format) : Format::pdf,
                language ? as.dpi : render::kDefaultDpi);
  const std::string in_language = language ? std::string(" in ") + format_title(as.format) +
                                                 " at " + std::to_string(as.dpi) + " dpi"
                                           : "";
  if (made.dry_run) return 0;
  if (const auto news = sheets::send_sheet_job(made.bytes(), as.format, made.stock, settings)) {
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
            << " to the print service as one job" << in_language << ".\n";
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
  command->add_option("--show", args->show,
                      "Every figure of this stock (page, label, grid, margins, pitch, padding, "
                      "offset) and where each came from");
  command->add_option("-o,--output", args->output, "File for the alignment sheet (pdf, png, svg)");
  command->add_option("-f,--format", args->format, "pdf, png or svg");
  command->add_option("--dpi", args->dpi, "Resolution of a PNG")
      ->default_val(render::kDefaultDpi)
      ->check(decimal_number())
      ->check(CLI::Range(10.0, 1200.0));
  command->add_option("--stock-file", args->stock_file,
                      "Stock definitions to use instead of ~/.config/tagsmith/stock.toml");
  command->callback([args] { run_stock(*args); });
}

}  // namespace tagsmith::cli
