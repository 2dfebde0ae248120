#pragma once
// The options of every command that reads a CSV file (import, --csv
// batches): its encoding, delimiter and the columns that make the lines.
#include <array>
#include <memory>
#include <string>

#include "book_edits/actions.hpp"

namespace CLI {
class App;
}

namespace tagsmith::cli {

struct CsvOptions {
  std::string encoding;
  std::string delimiter;
  std::array<std::string, 8> lines;  // --line1 .. --line8
  std::string map;
  std::string stock_file;  // where --map looks; the stock file by default
  bool escaped_formulas = false;
  bool transliterate = false;
};

// Adds --encoding, --delimiter, --line1..--line8, --map (and, if asked,
// --stock-file and --escape-formulas).
std::shared_ptr<CsvOptions> add_csv_options(CLI::App* command, bool with_stock_file,
                                            bool with_escapes);

// How to read the file; a bad option value or mapping is refused, status 2.
book::CsvInput csv_input(const CsvOptions& options, const std::string& stock_file);

}  // namespace tagsmith::cli
