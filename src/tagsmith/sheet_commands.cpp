// The stock command, and preview and print of labels on sheets and rolls
// or from CSV.
#include "tagsmith/sheet_commands.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <utility>

#include "book/book_files.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "print/cups/open_printer.hpp"
#include "print/fd_printer.hpp"
#include "print/printer.hpp"
#include "render/stream.hpp"
#include "tagsmith/commands.hpp"
#include "tagsmith/numbers.hpp"
#include "tagsmith/output_file.hpp"
#include "tagsmith/sheets/alignment.hpp"
#include "tagsmith/sheets/batch_print.hpp"
#include "tagsmith/sheets/label_sources.hpp"
#include "tagsmith/sheets/sheet_job.hpp"
#include "tagsmith/sheets/sheet_layout.hpp"
#include "tagsmith/sheets/surfaces.hpp"
#include "tagsmith/sheets/text_labels.hpp"
#include "tagsmith/stock/catalog.hpp"
#include "tagsmith/stock_listing.hpp"

namespace tagsmith::cli {
namespace {

// A fault in what was asked for: told, and status 2.
[[noreturn]] void refuse(const std::string& why) {
  std::cerr << "tagsmith: " << why << '\n';
  throw CLI::RuntimeError(2);
}

stock::Catalog catalog(const std::string& stock_file) {
  stock::LoadedCatalog loaded = stock::load_catalog(stock_file);
  if (loaded.error) refuse(loaded.error->message());
  return std::move(loaded.catalog);
}

const stock::Stock& find_stock(const stock::Catalog& all, const std::string& name) {
  const stock::Stock* found = all.find(name);
  if (found == nullptr) refuse(no_such_stock(all, name));
  return *found;
}

// A sheet is a picture: PDF, PNG or SVG, from -f or the file's name.
Format picture_format(const std::string& format, const std::string& output) {
  Format f = Format::pdf;
  if (!format.empty() || (!output.empty() && output != "-")) f = choose_format(format, output);
  if (f != Format::pdf && f != Format::png && f != Format::svg) {
    refuse("sheets of labels are pictures: write them as pdf, png or svg");
  }
  return f;
}

std::string picture_of(Format format, const stock::Size& page, int sheets, double dpi,
                       const sheets::DrawSheet& draw) {
  switch (format) {
    case Format::png: return sheets::png_of(page, dpi, draw);
    case Format::svg: return sheets::svg_of(page, draw);
    default: return sheets::pdf_of(page, sheets, draw);
  }
}

// The run's addresses, every one checked; nothing goes on when one is bad.
// The barcode column of the CSV file, if one is named, in `column_data`.
sheets::LabelRun label_run(const std::vector<int>& entries, int copies, const SheetOptions& options,
                           std::vector<std::string>* column_data = nullptr) {
  if (!options.csv.empty() && !entries.empty()) {
    refuse("give entry numbers or --csv FILE, not both");
  }
  if (options.csv.empty() && entries.empty()) refuse("give entry numbers, or --csv FILE");
  sheets::LabelRun run;
  if (options.csv.empty()) {
    run = sheets::run_of_entries(entries, copies);
  } else if (!options.barcode.empty() && column_data != nullptr) {
    // The barcode column set apart; the address columns read as ever.
    sheets::BarcodeColumn split =
        sheets::split_barcode_column(read_input(options.csv), options.barcode);
    if (!split.problem.empty()) refuse(options.csv + ": " + split.problem);
    run = sheets::run_of_csv(split.address_csv, copies);
    *column_data = std::move(split.data);
  } else {
    run =
        sheets::run_of_csv(options.csv, csv_input(*options.csv_format, options.stock_file), copies);
  }
  if (!run.problems.empty()) {
    const std::string where = options.csv.empty() ? "" : options.csv + ": ";
    for (const std::string& problem : run.problems) {
      std::cerr << "tagsmith: " << where << problem << '\n';
    }
    std::cerr << "tagsmith: nothing was printed or written\n";
    throw CLI::RuntimeError(1);
  }
  for (const std::string& warning : run.warnings)
    std::cerr << "tagsmith: warning: " << warning << '\n';
  return run;
}

// The label pictures of the run, one page each.
std::vector<render::Page> label_pages(const sheets::LabelRun& run, bool single) {
  const GlyphSet& glyphs = single ? single_line_glyphs : double_line_glyphs;
  std::vector<render::Page> pages;
  pages.reserve(run.order.size());
  for (std::size_t i = 0; i < run.order.size(); ++i) {
    render::Interpretation printed = render::interpret(sheets::label_bytes(run, i, glyphs));
    for (render::Page& page : printed.pages) {
      if (page.empty()) continue;
      pages.push_back(std::move(page));
      break;
    }
  }
  return pages;
}

struct Sheets {
  stock::Stock stock;
  std::string pdf_or_picture;
  int sheets = 0;
  int labels = 0;
};

// The layout and barcode options, checked against each other.
sheets::TextOptions text_options(const SheetOptions& options) {
  sheets::TextOptions text;
  text.kind = layouts::kind_named(options.layout).value_or(layouts::Kind::framed);
  text.barcode_column = options.barcode;
  text.barcode_line = options.barcode_line;
  text.symbology = layouts::symbology_named(options.symbology).value_or(text.symbology);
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
  if (options.start < 1 || options.start > stock.cells()) {
    refuse("--start must be a cell of the sheet: 1 to " + std::to_string(stock.cells()) + " on " +
           stock.name);
  }
}

// Labels drawn from their text, one size for the run.
Sheets text_sheets_of(const std::vector<int>& entries, int copies, const SheetOptions& options,
                      const sheets::TextOptions& text, Format format, double dpi) {
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock& stock = find_stock(all, options.stock);
  check_start(options, stock);
  sheets::TextRun labels;
  if (text.kind == layouts::Kind::return_address) {
    if (!entries.empty() || !options.csv.empty()) {
      refuse("return labels carry the FROM header: give no entry numbers and no --csv");
    }
    labels = sheets::return_run(book::load_header(), stock.cells(), options.start, copies);
  } else {
    std::vector<std::string> column_data;
    const sheets::LabelRun run = label_run(entries, copies, options, &column_data);
    labels = sheets::text_run(run, text, column_data);
  }
  if (!labels.refused.empty()) refuse(labels.refused);
  const layouts::RunFit fit =
      layouts::fit_run(text.kind, labels.labels, stock, layouts::cairo_measure());
  if (!fit.refused.empty()) refuse(fit.refused);
  const sheets::TextSheets laid(labels, text.kind, stock, options.start, fit.sizes);
  Sheets out;
  out.stock = stock;
  out.pdf_or_picture = picture_of(format, stock.page, laid.sheets(), dpi,
                                  [&laid](cairo_t* cr, int sheet) { laid.draw(cr, sheet); });
  out.sheets = laid.sheets();
  out.labels = static_cast<int>(labels.labels.size());
  return out;
}

Sheets sheets_of(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, Format format, double dpi) {
  const sheets::TextOptions text = text_options(options);
  if (text.kind != layouts::Kind::framed) {
    return text_sheets_of(entries, copies, options, text, format, dpi);
  }
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock& stock = find_stock(all, options.stock);
  check_start(options, stock);
  const sheets::LabelRun run = label_run(entries, copies, options);
  const std::vector<render::Page> pages = label_pages(run, single);
  if (const auto why = sheets::unreadable(pages, stock)) refuse(*why);
  const sheets::SheetLayout layout = sheets::lay_out(pages, stock, options.start);
  sheets::SheetPainter painter(layout);
  Sheets out;
  out.stock = stock;
  out.pdf_or_picture = picture_of(format, stock.page, layout.sheets, dpi,
                                  [&painter](cairo_t* cr, int sheet) { painter.draw(cr, sheet); });
  out.sheets = layout.sheets;
  out.labels = static_cast<int>(pages.size());
  return out;
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct StockArgs {
  std::string stock_file;
  std::string test;
  std::string search;
  std::string output;
  std::string format;
  double dpi = 150;
};

void run_stock(const StockArgs& args) {
  const stock::Catalog all = catalog(args.stock_file);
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
  if (with_copies) {
    command->add_option("--copies", options->copies, "Labels of each entry, one after another")
        ->check(whole_number())
        ->check(CLI::Range(1, 999));
  }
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
  const Sheets made = sheets_of(entries, options.copies, single, options, format, picture.dpi);
  write_output(picture.output, made.pdf_or_picture, format);
  if (format != Format::pdf && made.sheets > 1) {
    std::cerr << "tagsmith: note: the picture shows the first of " << made.sheets
              << " sheets; a PDF holds them all\n";
  }
  return 0;
}

int print_sheets(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, const PrintSettings& settings) {
  if (options.stock.empty()) {
    if (options.layout != "framed" || !options.barcode.empty() || options.barcode_line > 0) {
      refuse("the printer's own bytes carry the framed label only: the " + options.layout +
             " layout and barcodes go on stock (--stock NAME), as one PDF job");
    }
    // Each row as the label programs print a label: same routes, same bytes.
    const std::unique_ptr<PrinterStream> printer = open_printer_stream(settings);
    const sheets::LabelRun run = label_run(entries, copies, options);
    return sheets::print_batch(run, single ? single_line_glyphs : double_line_glyphs, *printer,
                               std::cout, std::cerr);
  }
  if (open_for_writing(kPrinterFd)) {
    std::cerr << "tagsmith: descriptor 4 is a printer stream, which takes the printer's own bytes "
                 "label by label; a sheet of labels is a PDF page for the print service. Print "
                 "the sheets without descriptor 4 open, or write them with tagsmith preview "
                 "--stock NAME -o FILE.pdf; nothing was printed\n";
    return 1;
  }
  Sheets made = sheets_of(entries, copies, single, options, Format::pdf, 150);
  if (const auto news =
          sheets::send_sheet_job(std::move(made.pdf_or_picture), made.stock, settings.timeout)) {
    if (news->waiting) {
      // Sending again would print them twice once the queue goes on.
      std::cerr << "tagsmith: the labels are waiting to be printed: " << news->why
                << "; the job stays with the print service\n";
    } else {
      std::cerr << "tagsmith: the labels were not printed: " << news->why << '\n';
    }
    return 1;
  }
  std::cout << "Sent " << plural(made.labels, "label", "labels") << " on "
            << plural(made.sheets, "sheet", "sheets") << " of " << made.stock.name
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
      ->default_val(150)
      ->check(decimal_number())
      ->check(CLI::Range(10.0, 1200.0));
  command->add_option("--stock-file", args->stock_file,
                      "Stock definitions to use instead of ~/.config/tagsmith/stock.toml");
  command->callback([args] { run_stock(*args); });
}

}  // namespace tagsmith::cli
