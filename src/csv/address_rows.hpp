#pragma once
// The data rows of a CSV file as the lines of an address each: from the
// columns line1 to line5, or from any columns by name through a template a
// line (--line1 '{First name} {Last name}'), up to eight lines.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "csv/csv.hpp"
#include "result/result.hpp"

namespace tagsmith::book {

// The most lines templates give; the printer's label and add.dta hold five.
inline constexpr std::size_t kTemplateLines = 8;
inline constexpr std::size_t kRecordLines = 5;
using Lines = std::array<std::string, kTemplateLines>;
// Each line's template line (1 to 8), once empty lines are closed up.
using LineOrigins = std::array<int, kTemplateLines>;

// How the rows are read.
struct CsvSettings {
  char delimiter = 0;             // 0: found from the header row
  Lines templates;                // a line's template; all empty: the columns line1..line5
  bool escaped_formulas = false;  // cells were written by export --escape-formulas
  bool transliterate = false;     // plain letters for what code page 437 lacks
  // Templates filled beside the lines (a design's texts), each with where
  // it was written, to name it when it names a column the file has not got.
  std::vector<std::string> fields;
  std::vector<std::string> field_places;
  bool fields_only = false;  // no lines wanted: the file need not have line1..line5
  // A template read beside the lines, as they are (a barcode's data); a
  // column's name alone names that column.
  std::string data_template;
  int data_line = 0;          // or line N's template (1 to 8), taken out of the address
  std::string sort_template;  // each row's sort key, if any
  bool mapped() const;
};

// What a template does to a column's text: {Country|country}, {Name|upper}.
enum class Filter { none, country, upper };

// A template's pieces: literal text, and columns by name.
struct TemplatePiece {
  bool column = false;
  std::string text;       // the literal, or the column's name
  std::size_t index = 0;  // the column, once the header row is read
  Filter filter = Filter::none;
};
struct LineTemplate {
  std::vector<TemplatePiece> pieces;
  std::string source;
};
// "{{" and "}}" stand for braces; anything else between braces names a
// column, and a filter may follow its name: {Country|country}, {Name|upper}.
Result<LineTemplate> parse_template(const std::string& text);

// A filter's work on a column's text: `country` turns a two-letter ISO 3166
// code into the country's English name and leaves anything else as it is;
// `upper` gives capitals.
std::string filtered(Filter filter, const std::string& text);

// The line a template makes from a row's cells. Literal text only stands
// between fields with text (the ", " of "{City}, {Zip}" goes when either
// is empty) and a line whose fields are all empty is empty.
std::string fill_template(const LineTemplate& line, const CsvRow& cells);

// Templates bound to a header row's columns, filled from each row.
class FieldTemplates {
 public:
  // Each template parsed and its columns found; the fault names the
  // template by `places[i]`.
  Result<> bind(const std::vector<std::string>& templates, const std::vector<std::string>& places,
                const std::vector<std::string>& header);
  void fill(const CsvRow& cells, std::vector<std::string>& out) const;
  bool empty() const { return templates_.empty(); }

 private:
  std::vector<LineTemplate> templates_;
};

// Empty lines closed up: the lines below move up, as an address does.
// Gives the line each position's text came from (0 past the last).
LineOrigins close_up(Lines& lines);

class AddressRows;

// Why a row's lines cannot be a record of five (add.dta, the printer's
// label): its sixth line named by its template's line; none when they can.
// `holder` says what holds five ("add.dta").
std::optional<std::string> past_five_lines(const AddressRows& rows, const Lines& lines,
                                           const std::string& holder);

class AddressRows {
 public:
  AddressRows(CsvReader::Pull pull, CsvSettings settings);

  // Reads the header row, or gives the fault that stops everything.
  Result<> start();
  // The next data row's lines (UTF-8 in composed form, each a line as
  // typed, not yet checked as one); false at the end or at a fault in the
  // text that stops the reading (in problems). A row at fault as a row
  // (wrong number of fields, bad UTF-8) is true with its problems given.
  bool next(Lines& lines, std::vector<std::string>& problems);
  int row() const { return current_; }
  bool mapped() const { return settings_.mapped(); }
  // Where line `line` (from 1, as next() gave it) of the row last given
  // came from: "row 3, column 2 (line2)", or "row 3, --line4" of a mapped
  // row, its template's line whatever closed up above it.
  std::string where(int line) const;
  // The template line (1 to 8) of line `line` as next() gave it.
  int template_line(int line) const;
  char delimiter() const { return reader_.delimiter(); }
  // The fields' templates filled from the row last given.
  const std::vector<std::string>& fields() const { return fields_; }
  // The data of the row last given, as the file has it (empty without one).
  const std::string& data() const { return data_text_; }
  // The sort key of the row last given (empty without one).
  const std::string& sort_key() const { return sort_key_; }

 private:
  CsvReader reader_;
  CsvSettings settings_;
  std::array<LineTemplate, kTemplateLines> lines_;
  LineOrigins origins_{};
  std::vector<std::string> header_;
  std::array<std::size_t, 5> columns_{0, 1, 2, 3, 4};  // line k's column, unmapped
  FieldTemplates field_templates_;
  std::vector<std::string> fields_;
  std::optional<LineTemplate> data_template_;
  std::string data_text_;
  std::optional<LineTemplate> sort_;
  std::string sort_key_;
  Result<> find_columns();
  Result<> find_template(LineTemplate& line, const std::string& option) const;
  bool every_column() const;  // the row holds every column of the header
  CsvRow nfc_cells() const;
  bool at_end(std::vector<std::string>& problems) const;

  bool stashed_ = false;  // row_ is read but not yet given
  int current_ = 0;       // the row last given
  CsvRow row_;
};

}  // namespace tagsmith::book
