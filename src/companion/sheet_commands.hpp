#pragma once
// Labels on sheet stock and rolls, and batches from CSV: the options that
// preview and print take for them, and the stock command.
#include <memory>
#include <string>
#include <vector>

#include "companion/csv_options.hpp"
#include "print/print_settings.hpp"
#include "render/units.hpp"

namespace CLI {
class App;
}

namespace tagsmith::cli {

struct SheetOptions {
  std::string stock;                       // --stock NAME
  std::string stock_file;                  // --stock-file FILE
  std::string csv;                         // --csv FILE
  int start = 1;                           // --start K
  int copies = 1;                          // --copies C (preview; print has its own)
  std::shared_ptr<CsvOptions> csv_format;  // how --csv is read
  bool quiet = false;                      // --quiet: no progress
  std::string layout = "framed";           // --layout framed|address|shipping|return
  std::string barcode;                     // --barcode TEMPLATE (of --csv)
  int barcode_line = 0;                    // --barcode-line N
  std::string symbology = "code128";       // --symbology NAME
  std::string paper;                       // print --paper letter|a4: the stock's page on it
  std::string rows;                        // --rows 1-50,60
  std::string sort;                        // --sort TEMPLATE
  std::string pages;                       // --pages 2-4
  bool dry_run = false;                    // --dry-run
  bool collate = false;                    // --collate
  bool start_given = false;                // --start was given
  bool wants_sheets() const {
    return !stock.empty() || !csv.empty() || layout != "framed" || !barcode.empty() ||
           barcode_line > 0 || !rows.empty() || !sort.empty() || !pages.empty() || dry_run ||
           collate || start_given;
  }
};

// Adds --stock, --stock-file, --start, --csv, the layout and barcode
// options (and --copies if asked, else --paper) to a command.
std::shared_ptr<SheetOptions> add_sheet_options(CLI::App* command, bool with_copies);

// What the picture is to be: -f, -o, --dpi of preview.
struct SheetPicture {
  std::string format;
  std::string output;
  double dpi = render::kDefaultDpi;
  bool dpi_given = false;  // for a label printer's language: 203 unless given
};

// preview with --stock or --csv; the exit status.
int preview_sheets(const std::vector<int>& entries, bool single, const SheetOptions& options,
                   const SheetPicture& picture);

// print with --stock or --csv; the exit status.
int print_sheets(const std::vector<int>& entries, int copies, bool single,
                 const SheetOptions& options, const PrintSettings& settings);

// tagsmith stock [--test NAME]
void add_stock_commands(CLI::App& app);

}  // namespace tagsmith::cli
