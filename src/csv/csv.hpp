#pragma once
// Comma-separated values as RFC 4180 has them, and as spreadsheets write
// them: fields optionally in double quotes, a quote inside a quoted field
// doubled; the delimiter a comma, semicolon or TAB (the header row's most
// frequent, unless given); rows ended by CR LF, LF, or CR alone in a file
// with no LF at all (elsewhere a lone CR is text, as it always was). Read a
// row at a time, never the whole file.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.hpp"

namespace tagsmith::book {

using CsvRow = std::vector<std::string>;

// The longest row taken, in bytes.
using settings::kMaxRowBytes;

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

class CsvReader {
 public:
  // Fills a buffer with up to n bytes of UTF-8; 0 at the end.
  using Pull = std::function<std::size_t(char* buffer, std::size_t n)>;
  // `delimiter` 0: found from the header row.
  explicit CsvReader(Pull pull, char delimiter = 0, std::size_t max_row_bytes = kMaxRowBytes);

  // The next row; false at the end of the text or at a fault (see error()).
  bool next(CsvRow& row);
  const std::optional<CsvError>& error() const { return error_; }
  // The number of the row next() gave last, from 1.
  int row_number() const { return row_; }
  // The delimiter in use (after the first row).
  char delimiter() const { return delimiter_; }
  // Rows end in CR alone.
  bool cr_only() const { return cr_only_; }

 private:
  void start();
  bool more();  // at least one byte ahead, pulling if need be
  int peek();   // -1 at the end
  bool row_end();
  void skip_row_end();

  Pull pull_;
  char delimiter_;
  // The bytes that end a run of an unquoted field's text.
  std::array<bool, 256> unquoted_stops_{};
  std::size_t max_row_bytes_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool at_end_ = false;
  bool started_ = false;
  bool cr_only_ = false;
  int row_ = 0;
  std::optional<CsvError> error_;
};

// Text held in memory as a reader's input, a UTF-8 byte-order mark at the
// start skipped. The text must outlive the reading.
CsvReader::Pull pull_from(std::string_view text);

// The whole text at once (a UTF-8 byte-order mark at the start skipped).
CsvTable parse_csv(std::string_view text, char delimiter = ',');

// One row with its CR LF; fields quoted where they must be (and where
// leading or trailing blanks could be lost to a spreadsheet).
std::string csv_row(const CsvRow& fields);

// A cell a spreadsheet would take for a formula (=, +, -, @, TAB or CR
// first) gets a ' before it, and so does a cell already starting with ',
// so that unescape_cell gives back exactly what escape_cell was given.
std::string escape_cell(const std::string& cell);
std::string unescape_cell(const std::string& cell);

}  // namespace tagsmith::book
