/*
 * Declares the address book's subcommands to the command-line parser and runs the one chosen. The
 * options write into an object shared by the callbacks; a callback, run by the parser once the
 * options are read, sets the locale where text depends on it, calls the library and hands the
 * result to finish(). Validators refuse malformed values before a callback runs. Failures leave as
 * exceptions carrying the exit status, so no callback returns one. Printing settles the print
 * settings first, then takes either the sheet path or the path of one job per label.
 */
#include "companion/book_commands.hpp"

#include <CLI/CLI.hpp>
#include <array>
#include <clocale>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "book_edits/actions.hpp"
#include "book_edits/print_labels.hpp"
#include "companion/commands.hpp"
#include "companion/csv_options.hpp"
#include "companion/numbers.hpp"
#include "companion/report_output.hpp"
#include "companion/sheet_commands.hpp"
#include "print/cups/open_printer.hpp"
#include "print/print_settings.hpp"
#include "text/locale.hpp"

namespace tagsmith::cli {
namespace {

using cli::finish;

// A command's status other than 0 becomes the program's, with nothing more
// said: the command has told what went wrong.
void finish(int status) {
  // Flushed first, so that output already written is not left in the buffer while the failure ends
  // the program.
  std::cout.flush();
  if (status != 0) throw Failure::reported(status);
}

// The terminal's character set, as the user's locale says; a byte's case
// follows it too.
void use_terminal_locale() { std::setlocale(LC_CTYPE, ""); }

// The order matters: a program runs in the "C" locale until setlocale() is called, and the
// question asked next would be answered for that one.
bool utf8_terminal() {
  use_terminal_locale();
  return text::utf8_locale();
}

// The print settings, or the command refused (status 2) when one holds a
// value that is not taken: a label printed by another setting than asked
// could waste a roll.
PrintSettings print_settings() {
  const PrintSettingsRead read = read_print_settings();
  // Each bad setting is told before the one throw, so several can be put right at once; the
  // exception carries only the status because the messages are already out.
  for (const BadSetting& bad : read.bad) {
    std::cerr << "tagsmith: " << bad_setting_text(bad) << "; nothing was printed\n";
  }
  if (read.bad_queues) {
    std::cerr << "tagsmith: " << read.bad_queues->message() << "; nothing was printed\n";
  }
  if (!read.bad.empty() || read.bad_queues) throw Failure::reported(2);
  return read.settings;
}

// One object serves the whole group. The print command has its own numbers inside `print`, while
// delete uses `numbers`; edit and delete share if_line1 and if_entry, which when empty mean that
// no check was asked for.
struct BookOptions {
  bool csv = false;
  std::optional<std::string> output;
  std::string input;
  bool replace = false;
  bool escape_formulas = false;
  std::vector<std::string> header_lines;
  int entry = 0;
  int line = 0;
  std::string text;
  std::vector<int> numbers;
  std::vector<std::string> if_line1;
  std::vector<std::string> if_entry;
  book::PrintRequest print;
  std::string printer;  // --printer, -d
};

// The 8 hex digits tagsmith list shows after each entry.
CLI::Validator guard_check() {
  // The parser takes an empty string from a validator as accepted and other text as the reason for
  // refusal.
  return CLI::Validator(
      [](const std::string& text) {
        return book::is_guard(text) ? std::string()
                                    : "--if-entry takes the 8 hex digits that tagsmith list "
                                      "shows for the entry, not " +
                                          text;
      },
      "GUARD");
}

}  // namespace

void add_book_commands(CLI::App& app) {
  // Held by shared_ptr and copied into each callback, because the callbacks run after this
  // function has returned.
  auto options = std::make_shared<BookOptions>();

  auto* list =
      app.add_subcommand("list", "Lists the addresses, numbered as the address list numbers them");
  list->add_flag("--csv", options->csv, "As CSV, the entry number first");
  list->callback([options] { finish(book::list_entries(options->csv, utf8_terminal())); });

  auto* exp = app.add_subcommand("export",
                                 "Writes the addresses as CSV (UTF-8, a header row line1..line5)");
  exp->add_option("-o,--output", options->output, "File to write (standard output without it)");
  exp->add_flag("--escape-formulas", options->escape_formulas,
                "A ' before a cell a spreadsheet would take for a formula (= + - @ first)");
  exp->callback([options] {
    use_terminal_locale();
    // Without -o, or with `-o -`, the CSV goes to standard output, and finish() is told so.
    const bool to_out = !options->output || *options->output == "-";
    finish(book::export_entries(options->output, options->escape_formulas), to_out);
  });

  auto* imp = app.add_subcommand(
      "import", "Adds the addresses of a CSV file after those in add.dta, or replace them");
  imp->add_option("FILE", options->input, "CSV file, - for standard input")->required();
  imp->add_flag("--replace", options->replace, "Replace the whole address list instead of adding");
  const auto csv = add_csv_options(imp, true, true);
  imp->callback([options, csv] {
    // Built first: a wrong encoding, delimiter or mapping throws Misuse here, before the import
    // begins.
    const book::CsvInput input = csv_input(*csv, {});
    use_terminal_locale();
    finish(book::import_entries(options->input, options->replace, input));
  });

  auto* header = app.add_subcommand("header", "Shows the FROM header, or replaces it with --set");
  header->add_option("--set", options->header_lines, "The five new lines L1 L2 L3 L4 L5")
      ->expected(5);
  header->callback([options] {
    // --set takes exactly five values, so the list is either empty (show the header) or fills the
    // array below exactly.
    if (options->header_lines.empty()) {
      finish(book::show_header(utf8_terminal()));
      return;
    }
    std::array<std::string, 5> lines;
    std::copy(options->header_lines.begin(), options->header_lines.end(), lines.begin());
    use_terminal_locale();
    finish(book::set_header(lines));
  });

  auto* edit = app.add_subcommand("edit", "Replaces one line of an address");
  edit->add_option("N", options->entry, "Entry number")->required()->check(whole_number());
  edit->add_option("--line", options->line, "Line to replace, 1 to 5")
      ->required()
      ->check(whole_number())
      ->check(CLI::Range(1, 5));
  edit->add_option("TEXT", options->text, "The new line (at most 39 characters)")->required();
  edit->add_option("--if-line1", options->if_line1,
                   "Only if the entry's first line is this text (as the address list shows it)")
      ->expected(1);
  edit->add_option("--if-entry", options->if_entry,
                   "Only if the entry is still the one of this guard (as tagsmith list shows it)")
      ->expected(1)
      ->check(guard_check());
  edit->callback([options] {
    finish(book::edit_line(options->entry, options->line, options->text, utf8_terminal(),
                           options->if_line1, options->if_entry));
  });

  auto* del = app.add_subcommand("delete", "Deletes addresses; the later ones move up");
  del->add_option("N", options->numbers, "Entry numbers")->required()->check(whole_number());
  // Without allow_extra_args(false) a list option goes on taking arguments: in `delete --if-line1
  // Home 3` the 3 would become a second text instead of the entry number.
  del->add_option("--if-line1", options->if_line1,
                  "Only if the entry's first line is this text; once for each N, in order")
      ->allow_extra_args(false);
  del->add_option("--if-entry", options->if_entry,
                  "Only if the entry is still the one of this guard (as tagsmith list shows it); "
                  "once for each N, in order")
      ->allow_extra_args(false)
      ->check(guard_check());
  del->callback([options] {
    // As many guards as numbers is a matter of the command line.
    const std::size_t numbers = options->numbers.size();
    for (const auto& [flag, given, what] :
         {std::tuple{"--if-line1", options->if_line1.size(), "first lines"},
          std::tuple{"--if-entry", options->if_entry.size(), "guards"}}) {
      // None given means no check. Otherwise the guards pair with the numbers by position, so
      // `delete 2 5 --if-line1 A` (one text, two numbers) ends here with status 2.
      if (given != 0 && given != numbers) {
        throw Misuse(std::string("give ") + flag +
                     " once for each entry number, in the same order (" + std::to_string(numbers) +
                     " numbers, " + std::to_string(given) + " " + what +
                     "); nothing was deleted (tagsmith delete --help lists its options)");
      }
    }
    finish(book::delete_numbers(options->numbers, utf8_terminal(), options->if_line1,
                                options->if_entry));
  });

  auto* print = app.add_subcommand("print", "Prints the labels of addresses, one job per label");
  // N is not marked required, because the sheet path is handed the list even when it is empty; the
  // job path asks for it itself further down.
  print->add_option("N", options->print.numbers, "Entry numbers")->check(whole_number());
  print->add_option("--copies", options->print.copies, "Labels of each entry (default 1)")
      ->check(whole_number())
      ->check(CLI::Range(1, 999));
  print->add_flag("--single", options->print.single, "Single-line frame, as tagsmt3 prints");
  print->add_option("-d,--printer", options->printer,
                    "The print service's queue to print on (else LPDEST, PRINTER, the default)");
  const auto sheet = add_sheet_options(print, false);
  print->callback([options, sheet] {
    PrintSettings settings = print_settings();
    // -d wins over the queue found in the settings, and a stock file named on the command line
    // replaces their queue tables.
    if (!options->printer.empty()) settings.printer = options->printer;
    // The printers' tables of the stock file the run names.
    if (!sheet->stock_file.empty()) settings.queues = load_queue_settings(sheet->stock_file);
    // Sheets return here, before descriptor 4 is looked at or the signals are changed.
    if (sheet->wants_sheets()) {
      finish(print_sheets(options->print.numbers, options->print.copies, options->print.single,
                          *sheet, settings));
      return;
    }
    if (options->print.numbers.empty()) throw CLI::RequiredError("N");
    // Descriptor 4 is looked at before any file of ours can take its number.
    const std::unique_ptr<PrinterStream> printer = open_printer_stream(settings);
    // A closed pipe or a full file on descriptor 4 is a failed label to
    // tell, not a reason to die in silence.
    std::signal(SIGPIPE, SIG_IGN);
    // Ignored, the signal leaves write() to fail with EFBIG at the file size limit, as a closed
    // pipe makes it fail with EPIPE.
    std::signal(SIGXFSZ, SIG_IGN);
    finish(book::print_labels(options->print, *printer, utf8_terminal()));
  });
}

}  // namespace tagsmith::cli
