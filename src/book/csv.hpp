#pragma once
// Comma-separated values as RFC 4180 has them: fields optionally in double
// quotes, a quote inside a quoted field doubled, rows ended by CR LF (LF
// alone is taken too). A UTF-8 byte-order mark at the start is skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith::book {

using CsvRow = std::vector<std::string>;

// Where the text stops being CSV: row and column from 1.
struct CsvError {
  int row = 0;
  int column = 0;
  std::string what;
};

struct CsvTable {
  std::vector<CsvRow> rows;  // rows[i] is row i + 1
  std::optional<CsvError> error;
};

CsvTable parse_csv(std::string_view text);

// One row with its CR LF; fields quoted where they must be (and where
// leading or trailing blanks could be lost to a spreadsheet).
std::string csv_row(const CsvRow& fields);

}  // namespace tagsmith::book
