// The stock command, and preview and print of labels on sheets and rolls
// or from CSV: the options read, the runs left to the label runs.
#include "companion/sheet_commands.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "companion/commands.hpp"
#include "companion/csv_options.hpp"
#include "companion/language_output.hpp"
#include "companion/numbers.hpp"
#include "companion/output_file.hpp"
#include "companion/progress.hpp"
#include "companion/report_output.hpp"
#include "companion/stock_listing.hpp"
#include "designs/design.hpp"
#include "label_runs/print_runs.hpp"
#include "label_runs/run_request.hpp"
#include "label_runs/sheet_runs.hpp"
#include "label_runs/sheet_target.hpp"
#include "layouts/text_layout.hpp"
#include "print/cups/cups_printer.hpp"
#include "print/cups/open_printer.hpp"
#include "print/fd_printer.hpp"
#include "print/printer.hpp"
#include "render/units.hpp"
#include "sheets/label_feed.hpp"
#include "sheets/sheet_output.hpp"
#include "stock/catalog.hpp"
#include "stock/placement.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith::cli {
namespace {

// A fault in what was asked for: told, and status 2.
[[noreturn]] void refuse(const std::string& why) { throw Misuse(why); }

// Loads the catalog and hands it over by value. find_stock's references point into it, so each
// caller keeps it in a local for as long as it uses the stock. An error from the load ends the
// command as a wrong use.
stock::Catalog catalog(const std::string& stock_file) {
  // The template database is read only when a name needs it; its files
  // that could not be read are told then.
  stock::LoadedCatalog loaded =
      stock::load_catalog(stock_file, [](const stock::TemplateDb& templates) {
        for (const std::string& problem : templates.problems) {
          tell("warning: template file not read: " + stock::printable(problem));
        }
      });
  if (loaded.error) refuse(loaded.error->message());
  // A plain return does not move a member out of a local struct; std::move is what saves copying
  // the whole catalog.
  return std::move(loaded.catalog);
}

// The reference points into `all`, so calling this on a temporary catalog would leave it dangling.
// An unknown name ends here as a wrong use, with no_such_stock giving the reason or a near name.
const stock::Stock& find_stock(const stock::Catalog& all, const std::string& name) {
  const stock::Stock* found = all.find(name);
  if (found == nullptr) refuse(no_such_stock(all, name));
  return *found;
}

// The stock as it goes to the printer: on the paper --paper names, 10 mm
// from its top left, where one is named.
stock::Stock placed_stock(const SheetOptions& options) {
  // The catalog dies with this function, which is why the stock is returned as a copy and not as
  // the reference that find_stock gives.
  const stock::Catalog all = catalog(options.stock_file);
  const stock::Stock& stock = find_stock(all, options.stock);
  if (options.paper.empty()) return stock;
  auto placed = stock::on_named_paper(stock, options.paper);
  if (!placed) {
    // Two names are enough for the message, as the check on --paper lets only letter and a4
    // through.
    refuse("a page of " + stock.name + " does not fit on " +
           (options.paper == "a4" ? "A4" : "Letter") + " (--paper)");
  }
  return *placed;
}

// A sheet is a picture: PDF, PNG or SVG, from -f or the file's name;
// `command` is the one whose --help a wrong format is sent to.
Format picture_format(const std::string& format, const std::string& output,
                      const std::string& command) {
  // PDF stands when there is nothing to choose by: no -f, and an output that is empty or "-",
  // which has no ending to read. So `-o -` alone gives PDF, while `-f png -o -` still goes to
  // choose_format.
  Format f = Format::pdf;
  if (!format.empty() || (!output.empty() && output != "-"))
    f = choose_format(format, output, command);
  // Other formats must stop here, because sheet_format has no branch for them and would treat them
  // as PDF.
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
  // PDF has no branch below: it relies on the kind that a new SheetFormat starts with.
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

// The run the options ask for.
runs::RunRequest request_of(const std::vector<int>& entries, int copies, bool single,
                            const SheetOptions& options) {
  // `copies` is an argument because the callers differ: preview passes options.copies, while print
  // passes a count of its own.
  runs::RunRequest request;
  request.entries = entries;
  request.copies = copies;
  request.single = single;
  request.csv = options.csv;
  // Read when the run first comes to it, then kept; a bad --encoding or
  // mapping is a wrong use.
  request.csv_input = [format = options.csv_format, stock_file = options.stock_file,
                       read = std::optional<Result<book::CsvInput>>()]() mutable {
    // `read` keeps the whole result, failures included, so a second call gives the same rows or
    // the same error without reading again. The captures are copies, so the closure does not need
    // `options` to live on.
    if (!read) {
      try {
        read = csv_input(*format, stock_file);
      } catch (const Failure& refused) {
        // The run takes errors as values, so the exception is turned into one here. The text is
        // carried over, and status 2 becomes the error's kind, which keeps a bad --encoding apart
        // from other failures.
        Error error{refused.what()};
        if (refused.status() == 2) error.kind = Error::Kind::wrong_use;
        read = tl::unexpected(std::move(error));
      }
    }
    return *read;
  };
  request.layout = options.layout;
  request.stock_file = options.stock_file;
  request.start = options.start;
  request.barcode = options.barcode;
  request.barcode_line = options.barcode_line;
  request.symbology = options.symbology;
  request.rows = options.rows;
  request.sort = options.sort;
  request.pages = options.pages;
  request.dry_run = options.dry_run;
  request.collate = options.collate;
  return request;
}

// The run's sheets; a PDF or a printer's language goes into `to` as it is
// made, when given.
runs::SheetsMade sheets_of(const runs::RunRequest& request, const SheetOptions& options,
                           Format format, double dpi, const runs::Write& to = {}) {
  // The layout is checked before the stock is looked up, so a wrong one is told without loading
  // the catalog. The value is not needed, only the throw on failure.
  value_or_fail(runs::check_layout(request));
  const stock::Stock stock = placed_stock(options);
  Progress progress(options.quiet);
  auto made = runs::sheets_of(request, stock, sheet_format(format, dpi), to, progress, tell);
  // Ended before value_or_fail, which may write a failed run's notes to standard error, where the
  // progress is shown too.
  progress.done();
  return value_or_fail(std::move(made));
}

// Writes a finished run to its output, from the spool file if the run made one, else from the
// bytes held in memory.
void write_sheets(const std::string& output, runs::SheetsMade& made, Format format) {
  if (!made.spool) return write_output(output, made.held, format);
  // Buffered writes can fail as late as the flush, for example on a full disk, and ferror catches
  // one that failed earlier. Both are asked before write_output, so the message can say that
  // nothing was written.
  if (std::fflush(made.spool.get()) != 0 || std::ferror(made.spool.get())) {
    throw Failure("the PDF could not be spooled to a temporary file; nothing was written");
  }
  write_output(output, made.spool.get(), format);
}

// What the stock command was given, filled in by the options bound in add_stock_commands. An empty
// string stands for an option not given, and run_stock picks its job by that.
struct StockArgs {
  std::string stock_file;
  std::string test;
  std::string search;
  std::string show;
  std::string output;
  std::string format;
  double dpi = render::kDefaultDpi;
};

// Does one of three jobs: --show prints one stock's figures, --test makes an alignment sheet, and
// with neither the stock is listed or searched. Options that belong to another job are refused
// instead of being passed over.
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
    // Designs are kept in the stock file, so they are read from the same one the listing names:
    // the file given, or the default.
    const std::vector<std::string> designs = designs::design_names(file);
    // Designs follow the full listing only; search results are left without them, and a file with
    // no designs gets no heading.
    if (args.search.empty() && !designs.empty()) {
      std::string names;
      for (const std::string& name : designs) names += (names.empty() ? "" : ", ") + name;
      std::cout << "\nDesigns of " << stock::printable(file)
                << " (--layout NAME): " << stock::printable(names) << "\n";
    }
    return;
  }
  // A search without --test has already returned above, so a search text at this point means both
  // were given.
  if (!args.search.empty()) refuse("--search and --test go one at a time");
  const stock::Stock& stock = find_stock(all, args.test);
  const Format format = picture_format(args.format, args.output, "stock");
  const std::string bytes = sheets::alignment_picture(sheet_format(format, args.dpi), stock);
  write_output(args.output, bytes, format);
}

}  // namespace

// Binds the options to a shared SheetOptions. The fields are filled when the command line is
// parsed, after this function has returned, so the object must outlive it: the caller's pointer
// and the lambdas that capture `options` share it.
std::shared_ptr<SheetOptions> add_sheet_options(CLI::App* command, bool with_copies) {
  auto options = std::make_shared<SheetOptions>();
  command->add_option("--stock", options->stock,
                      "Label stock to place the labels on (tagsmith stock lists it)");
  command->add_option("--stock-file", options->stock_file,
                      "Stock definitions to use instead of ~/.config/tagsmith/stock.toml");
  // `start` is 1 by default, so its value cannot show whether --start 1 was typed. The each()
  // callback records that in start_given, which check_stock_options needs to refuse --start
  // without a stock.
  command
      ->add_option("--start", options->start,
                   "Cell of the first sheet to start at, 1 for its top left (with --stock)")
      ->check(whole_number())
      ->check(CLI::Range(1, 100000))
      ->each([options](const std::string&) { options->start_given = true; });
  command->add_option("--csv", options->csv,
                      "One label for each row of this CSV file (columns line1 to line5, or "
                      "as --line1..--line8 or --map say)");
  // The reader made in request_of dereferences this pointer, so it has to be set before a run
  // reads its CSV.
  options->csv_format = add_csv_options(command, false, true);
  command->add_flag("--quiet", options->quiet,
                    "No progress on standard error (shown on a terminal for long runs)");
  // A command gets --copies or --paper, not both. The field of the one left out keeps its default,
  // so a command without --paper has an empty `paper` and placed_stock returns the stock
  // unchanged.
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
        // An empty string tells CLI11 that the value is accepted. The built-in names are tried
        // first, so the stock file is not read for them.
        if (layouts::kind_named(name)) return {};
        const std::string file =
            options->stock_file.empty() ? stock::default_stock_file() : options->stock_file;
        std::string all = "framed,address,shipping,return";
        // The list for the error message grows while the designs are compared. With designs a and
        // b, the name x gives "x not in {framed,address,shipping,return,a,b}".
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
  // The range starts at 1 because 0, the field's default, means that no line was chosen;
  // print_sheets tests for more than 0.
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
  // With a stock named, both options have sheets to act on and there is nothing to refuse.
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
  // Comes before the general checks below, so that a stray --start or --pages is named in the
  // message instead of only the missing stock.
  check_stock_options(options);
  if (options.stock.empty()) {
    // Each branch refuses; they differ only in the message. `--layout address` without a stock
    // gets the layout's message even when --csv is given, and a lone --barcode gets the second
    // one.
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
  // A printer's language has to match the print head, so its resolution comes from head_dpi, which
  // also needs to know whether --dpi was typed. Pictures take the value as it is.
  const double dpi =
      is_printer_language(format) ? head_dpi(picture.dpi, picture.dpi_given) : picture.dpi;
  const runs::RunRequest request = request_of(entries, options.copies, single, options);
  runs::SheetsMade made;
  // A dry run takes the other branch whatever the format, so no OutputStream is made for it.
  if ((format == Format::pdf || is_printer_language(format)) && !options.dry_run) {
    // A batch's PDF, or a label printer's file of a day's labels, is
    // written as it is made.
    OutputStream file(picture.output, format);
    // The lambda holds `file` by reference, so the stream has to outlive the run. If the run
    // fails, sheets_of throws and finish() below is not reached.
    made = sheets_of(request, options, format, dpi,
                     [&file](std::string_view bytes) { file.write(bytes); });
    file.finish();
    if (is_printer_language(format)) return 0;
  } else {
    made = sheets_of(request, options, format, dpi);
    // A dry run leaves its report here in place of sheets, so it is printed and write_sheets is
    // passed over.
    if (!made.dry_run.empty()) {
      std::cout << made.dry_run;
      return 0;
    }
    write_sheets(picture.output, made, format);
  }
  // PNG and SVG hold one sheet: a run of 3 sheets gives a picture of the first and this note. It
  // goes to standard error, so it cannot mix with a picture written to standard output.
  if (format != Format::pdf && !is_printer_language(format) && made.sheets > 1) {
    tell("note: the picture shows the first of " + std::to_string(made.sheets) +
         " sheets; a PDF holds them all");
  }
  return 0;
}

// Takes one of two routes. Without a stock, each label goes to the printer on its own; with one,
// the pages are laid out and sent through print_sheet_run. Failures leave as exceptions, so 0 is
// returned only when the run succeeded.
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
    const bool pictures =
        !open_for_writing(kPrinterFd) && label_format(settings).format != PrintFormat::raw;
    // An open descriptor 4 settles the choice alone, and label_format is then not asked. The kind
    // must agree with the printer opened below, since it decides how the text of each line is
    // encoded.
    const sheets::LineKind kind =
        pictures ? sheets::LineKind::unicode : sheets::LineKind::code_page;
    const runs::RunRequest request = request_of(entries, copies, single, options);
    // Returns before a printer is opened, so a dry run on this route needs none.
    if (options.dry_run) {
      Progress progress(options.quiet);
      finish(runs::dry_run_each_label(request, kind, progress, tell));
      return 0;
    }
    std::unique_ptr<PrinterStream> printer;
    if (pictures) {
      // Held as a CupsPrinter at first, because draw_pdf_with has to be called before the pointer
      // becomes a plain PrinterStream.
      auto cups = std::make_unique<CupsPrinter>(settings, PasswordPrompt{});
      cups->draw_pdf_with([](const Label& label, const FormatChoice& as) {
        return sheets::label_document(label, as);
      });
      printer = std::move(cups);
    } else {
      printer = open_printer_stream(settings);
    }
    Progress progress(options.quiet);
    auto printed = runs::print_each_label(request, kind, *printer, progress, tell);
    // The progress ends before finish writes the report and its notes. finish throws if the run
    // failed.
    progress.done();
    finish(printed);
    return 0;
  }
  // Tested before the stock is loaded. This is a Failure and not a refusal: the options are in
  // order, but the place the command runs in does not suit them.
  if (open_for_writing(kPrinterFd)) {
    throw Failure(
        "descriptor 4 is a printer stream, which takes the printer's own bytes label by label; "
        "a sheet of labels is a PDF page for the print service. Print the sheets without "
        "descriptor 4 open, or write them with tagsmith preview --stock NAME -o FILE.pdf; "
        "nothing was printed");
  }
  const runs::RunRequest request = request_of(entries, copies, single, options);
  // Same order as in sheets_of: the layout first, then the stock, then the run.
  value_or_fail(runs::check_layout(request));
  const stock::Stock stock = placed_stock(options);
  Progress progress(options.quiet);
  auto sent = runs::print_sheet_run(request, stock, settings, progress, tell);
  progress.done();
  finish(sent);
  return 0;
}

// The callback holds the shared `args`, which keeps the bound fields alive after this function
// returns. It runs once the subcommand is parsed, so run_stock sees the values given.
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
