/*
 * Turns the rows of a CSV file into address lines, filled field templates and barcode data.
 * start() has to run first: it reads the heading row and resolves column names to indexes. Each
 * next() then gives one row, adding faults to the caller's list and carrying on. Lines come
 * straight from the line columns or, when templates are set, from filling those and closing up the
 * gaps. where() and template_line() describe the row that next() gave last, so they must be asked
 * before the following call. Names and cells are brought to NFC, so composed and decomposed
 * spellings match.
 */
#include "book/address_rows.hpp"

#include <algorithm>

#include "book/unicode_text.hpp"
#include "text/plural.hpp"

namespace tagsmith::book {
namespace {

// In line order, and spelled as line_key returns names: lower case without spaces.
constexpr std::array<std::string_view, 5> kLineColumns = {"line1", "line2", "line3", "line4",
                                                          "line5"};

// Column names as people write them differ in case and padding only.
std::string name_key(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Folds ASCII letters alone and keeps inner spaces: " Post Code " becomes "post code". Bytes of
  // UTF-8 letters pass unchanged.
  std::string key;
  for (char c : name) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return key;
}

// A line column's name as it is matched: no blanks at all.
std::string line_key(std::string_view name) {
  std::string key;
  for (char ch : name_key(name)) {
    if (ch != ' ') key.push_back(ch);
  }
  return key;
}

// True for an empty string too; a tab counts as text.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string header_row() {
  std::string names;
  for (auto name : kLineColumns) names += (names.empty() ? "" : ",") + std::string(name);
  return names;
}

std::string columns_of(const std::vector<std::string>& header) {
  std::string list;
  for (const std::string& name : header) list += (list.empty() ? "" : ", ") + name;
  return list.empty() ? "none" : list;
}

}  // namespace

// One template with text is enough to switch all the lines to templates. The empty ones then give
// blank lines, which close_up() removes.
bool CsvSettings::mapped() const {
  return std::any_of(templates.begin(), templates.end(),
                     [](const std::string& t) { return !t.empty(); });
}

// Splits a template into literal and column pieces: "{Town}, {Code}" becomes column Town, literal
// ", ", column Code. Neighbouring literal characters share one piece, which fill_template() relies
// on. A column piece has only its name here; its index must be set from the heading row before
// filling.
Result<LineTemplate> parse_template(const std::string& text) {
  LineTemplate out;
  out.source = text;
  const auto literal = [&out](char c) {
    if (out.pieces.empty() || out.pieces.back().column) out.pieces.push_back({});
    out.pieces.back().text.push_back(c);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Doubled braces are tested before single ones, so "{{x}}" is the literal text {x} and names
    // no column.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal(c);
      ++i;
      continue;
    }
    if (c == '}') return failure("a } without its { (write }} for a brace)");
    if (c != '{') {
      literal(c);
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string::npos) return failure("a { without its } (write {{ for a brace)");
    TemplatePiece piece;
    piece.column = true;
    piece.text = text.substr(i + 1, close - i - 1);
    if (name_key(piece.text).empty()) return failure("{} names no column");
    out.pieces.push_back(std::move(piece));
    // Leaves `i` on the closing brace; the loop's own step moves past it.
    i = close;
  }
  return out;
}

// Blank cells take their separators with them. "{Town}, {County}, {Code}" with Leeds, nothing and
// LS1 gives "Leeds, LS1": the first ", " after Leeds is remembered, the second is passed over. If
// all the columns are blank the result is empty, even when there is text around them, so "Attn:
// {Name}" leaves no stray "Attn: ".
std::string fill_template(const LineTemplate& line, const CsvRow& cells) {
  const auto& pieces = line.pieces;
  const auto first = std::find_if(pieces.begin(), pieces.end(), [](auto& p) { return p.column; });
  // A template without columns has at most one piece, since literals are merged, so front() is its
  // whole text.
  if (first == pieces.end()) return pieces.empty() ? "" : pieces.front().text;
  // Found from the back, so last.base() points just past the last column: the loop below ends
  // there and the trailing text starts there.
  const auto last = std::find_if(pieces.rbegin(), pieces.rend(), [](auto& p) { return p.column; });
  std::string out;
  bool any = false;
  const std::string* between = nullptr;  // the first literal since the last field with text
  for (auto it = first; it != last.base(); ++it) {
    if (!it->column) {
      if (between == nullptr) between = &it->text;
      continue;
    }
    const std::string& value = cells.at(it->index);
    if (blank(value)) continue;
    // Without `any`, a separator that follows a blank first field would open the line.
    if (any && between != nullptr) out += *between;
    out += value;
    any = true;
    between = nullptr;
  }
  if (!any) return "";
  std::string lead;
  for (auto it = pieces.begin(); it != first; ++it) lead += it->text;
  std::string trail;
  for (auto it = last.base(); it != pieces.end(); ++it) trail += it->text;
  return lead + out + trail;
}

// The header names must already be in NFC, as start() stores them; just the name asked for is
// composed here. If two columns share a name, the first is taken.
std::optional<std::size_t> column_named(const std::vector<std::string>& header,
                                        const std::string& name) {
  const std::string key = name_key(nfc(name));
  const auto found = std::find_if(header.begin(), header.end(),
                                  [&key](const std::string& h) { return name_key(h) == key; });
  if (found == header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - header.begin());
}

// `places` runs parallel to `templates` and names each one in messages; it may be shorter. A
// failure leaves the templates before the faulty one bound, so the object is not to be filled from
// after an error.
Result<> FieldTemplates::bind(const std::vector<std::string>& templates,
                              const std::vector<std::string>& places,
                              const std::vector<std::string>& header) {
  templates_.clear();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const std::string place = i < places.size() ? places[i] : "a template";
    auto parsed = parse_template(templates[i]);
    if (!parsed) return failure(place + ": " + parsed.error().message);
    for (TemplatePiece& piece : parsed->pieces) {
      if (!piece.column) continue;
      const auto found = column_named(header, piece.text);
      if (!found) {
        return failure(place + ": the file has no column named \"" + piece.text +
                       "\"; its columns are: " + columns_of(header));
      }
      piece.index = *found;
    }
    templates_.push_back(std::move(*parsed));
  }
  return {};
}

// Gives one text per template in the same order. Blank results keep their place, unlike address
// lines, so out[i] belongs to template i.
void FieldTemplates::fill(const CsvRow& cells, std::vector<std::string>& out) const {
  out.resize(templates_.size());
  for (std::size_t i = 0; i < templates_.size(); ++i) out[i] = fill_template(templates_[i], cells);
}

LineOrigins close_up(Lines& lines) {
  LineOrigins origins{};
  std::size_t kept = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (blank(lines[k])) continue;
    origins[kept] = static_cast<int>(k) + 1;
    // The test avoids moving a string onto itself, which could lose its text.
    if (kept != k) lines[kept] = std::move(lines[k]);
    ++kept;
  }
  // Clears both the moved-from strings and lines that held just spaces.
  for (std::size_t k = kept; k < lines.size(); ++k) lines[k].clear();
  return origins;
}

// Counts lines with text, so blank ones do not use up room. The place in the message comes from
// `rows`, which must still be at the row that gave `lines`.
std::optional<std::string> past_five_lines(const AddressRows& rows, const Lines& lines,
                                           const std::string& holder) {
  const auto count = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !blank(l); }));
  if (count <= kRecordLines) return std::nullopt;
  // Mapped lines are closed up: the sixth is the first that has no room.
  return rows.where(static_cast<int>(kRecordLines) + 1) + ": the address has " +
         std::to_string(count) + " lines, and " + holder + " holds " + std::to_string(kRecordLines);
}

// The delimiter has to be read before `settings` is moved from. Members are initialised in the
// order the class declares them, so reader_ must stay declared ahead of settings_.
AddressRows::AddressRows(CsvReader::Pull pull, CsvSettings settings)
    : reader_(std::move(pull), settings.delimiter), settings_(std::move(settings)) {}

// To be called once, before next(): header names are appended to header_, and the indexes found
// here are used unchecked for the rows.
Result<> AddressRows::start() {
  CsvRow row;
  // No row can mean a malformed first row or an empty input; the reader's error tells them apart.
  if (!reader_.next(row)) {
    if (const auto& e = reader_.error()) {
      return failure("row " + std::to_string(e->row) + ", column " + std::to_string(e->column) +
                     ": " + e->what);
    }
    return failure("row 1: the first row must name the five lines: " + header_row());
  }
  for (std::size_t c = 0; c < row.size(); ++c) {
    // Validity comes first, so that nfc() is given well-formed UTF-8.
    if (invalid_utf8_at(row[c])) {
      return failure("row 1, column " + std::to_string(c + 1) +
                     ": the column's name is not valid UTF-8 text; read a Windows-1252 file "
                     "with --encoding cp1252");
    }
    header_.push_back(nfc(row[c]));
  }
  if (!settings_.data_column.empty()) {
    const std::string key = name_key(nfc(settings_.data_column));
    const auto found = std::find_if(header_.begin(), header_.end(),
                                    [&key](const std::string& h) { return name_key(h) == key; });
    if (found == header_.end()) {
      return failure("the first row names no column \"" + settings_.data_column +
                     "\" for the barcodes; its columns are: " + columns_of(header_));
    }
    data_index_ = static_cast<std::size_t>(found - header_.begin());
  }
  if (auto bound = field_templates_.bind(settings_.fields, settings_.field_places, header_);
      !bound) {
    return bound;
  }
  // Without line templates the five line columns must be there, unless the caller wants the fields
  // alone.
  if (!mapped()) return settings_.fields_only ? Result<>{} : find_columns();
  // Empty templates are parsed too; they come out with no pieces and fill to a blank line.
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const std::string& text = settings_.templates[k];
    auto parsed = parse_template(text);
    if (!parsed) {
      return failure("--line" + std::to_string(k + 1) + " '" + text +
                     "': " + parsed.error().message);
    }
    lines_[k] = std::move(*parsed);
    for (TemplatePiece& piece : lines_[k].pieces) {
      if (!piece.column) continue;
      const std::string key = name_key(nfc(piece.text));
      const auto found = std::find_if(header_.begin(), header_.end(),
                                      [&key](const std::string& h) { return name_key(h) == key; });
      if (found == header_.end()) {
        return failure("the file has no column named \"" + piece.text + "\" (--line" +
                       std::to_string(k + 1) + "); its columns are: " + columns_of(header_));
      }
      piece.index = static_cast<std::size_t>(found - header_.begin());
    }
  }
  return {};
}

// Finds the five line columns, by position or by name.
Result<> AddressRows::find_columns() {
  bool lines = true;
  // With nothing else asked of the file, the first row must be the five names in order and no
  // more. columns_ is not written on this path, so it must start out as 0 to 4.
  if (!data_index_ && settings_.fields.empty()) {
    lines = header_.size() == kLineColumns.size();
    for (std::size_t i = 0; lines && i < header_.size(); ++i)
      lines = line_key(header_[i]) == kLineColumns[i];
  } else {
    // Beside a data column the lines are found by name, in any order.
    for (std::size_t k = 0; lines && k < kLineColumns.size(); ++k) {
      const auto found = std::find_if(header_.begin(), header_.end(), [&k](const std::string& h) {
        return line_key(h) == kLineColumns[k];
      });
      lines = found != header_.end();
      // Extra columns and a different order are fine here, since each line keeps its own index.
      if (lines) columns_[k] = static_cast<std::size_t>(found - header_.begin());
    }
  }
  if (lines) return {};
  return failure("row 1: the first row must name the five lines: " + header_row() +
                 "; or say which columns make each line with --line1 to --line8 or --map NAME "
                 "(the file's columns: " +
                 columns_of(header_) + ")");
}

int AddressRows::template_line(int line) const {
  if (line <= 0 || line > static_cast<int>(kTemplateLines)) return 0;
  if (!mapped()) return line;
  return origins_.at(static_cast<std::size_t>(line - 1));
}

std::string AddressRows::where(int line) const {
  std::string at = "row " + std::to_string(current_);
  if (line <= 0) return at;
  const auto k = static_cast<std::size_t>(line - 1);
  // columns_ covers the five stored lines; a line past them has no column to name, so the row
  // alone is told.
  if (!mapped()) {
    if (k >= columns_.size()) return at;
    return at + ", column " + std::to_string(columns_.at(k) + 1) + " (" +
           std::string(kLineColumns.at(k)) + ")";
  }
  const int from = template_line(line);
  return from > 0 ? at + ", --line" + std::to_string(from) : at;
}

// The result is false in either case, so next() can return it directly. A reader error ends the
// rows just as the end of the file does; the caller tells them apart by the problem added.
bool AddressRows::at_end(std::vector<std::string>& problems) const {
  if (const auto& e = reader_.error()) {
    problems.push_back("row " + std::to_string(e->row) + ", column " + std::to_string(e->column) +
                       ": " + e->what);
  }
  return false;
}

// Returns true for a faulty row as well, with a problem added and `lines` empty, so later rows are
// still checked. False means there are no more rows.
bool AddressRows::next(Lines& lines, std::vector<std::string>& problems) {
  if (!stashed_ && !reader_.next(row_)) return at_end(problems);
  stashed_ = false;
  // Taken before the look ahead below, so a fault in a blank row is told with that row's own
  // number.
  current_ = reader_.row_number();
  // In a file of one column a blank line is a proper row with an empty cell, so it is left to the
  // normal path.
  if (row_.size() == 1 && row_[0].empty() && header_.size() != 1) {
    // One blank line after the last row is nothing; before another, a fault.
    if (!reader_.next(row_)) return at_end(problems);
    // row_ now holds the row after the blank one; the next call uses it instead of reading on.
    stashed_ = true;
    lines = {};
    problems.push_back(where(0) + ": 1 field; a row holds " +
                       (mapped() ? "one for each of the " +
                                       text::count_of(header_.size(), "field", "fields") +
                                       " the first row names"
                                 : std::string("five, one for each line")));
    return true;
  }
  lines = {};
  data_.clear();
  // True when columns beyond the five lines may be used; a row must then be as wide as the first
  // row.
  const bool every_column =
      mapped() || data_index_ || !settings_.fields.empty() || settings_.fields_only;
  const std::size_t want = every_column ? header_.size() : kLineColumns.size();
  // The indexes set by start() are below the heading's width, so this check keeps the cell lookups
  // further down in range.
  if (row_.size() != want) {
    problems.push_back(
        where(0) + ": " + text::count_of(row_.size(), "field", "fields") + "; a row holds " +
        (every_column ? "one for each of the " + text::count_of(want, "field", "fields") +
                            " the first row names"
                      : std::string("five, one for each line")));
    return true;
  }
  for (std::size_t c = 0; c < row_.size(); ++c) {
    if (const auto bad = invalid_utf8_at(row_[c])) {
      std::string at = where(0) + ", column " + std::to_string(c + 1) + " (" + header_[c] + ")";
      if (!every_column) at = where(static_cast<int>(c) + 1);
      // The offset found counts from 0 and is told from 1. The first bad field ends the work on
      // this row.
      problems.push_back(at + ": the field is not valid UTF-8 text (byte " +
                         std::to_string(*bad + 1) +
                         " of it); a file saved as Windows-1252 (ANSI) is read with --encoding "
                         "cp1252");
      return true;
    }
    if (settings_.escaped_formulas) row_[c] = unescape_cell(row_[c]);
  }
  if (data_index_) data_ = nfc(row_[*data_index_]);
  if (!field_templates_.empty()) {
    // A copy, so row_ stays as read for the branches below, which compose what they need
    // themselves.
    CsvRow composed = row_;
    for (std::string& cell : composed) cell = nfc(cell);
    field_templates_.fill(composed, fields_);
  }
  if (!mapped()) {
    if (settings_.fields_only) return true;
    for (std::size_t k = 0; k < columns_.size(); ++k) lines[k] = nfc(row_[columns_[k]]);
    return true;
  }
  for (std::string& cell : row_) cell = nfc(cell);
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = fill_template(lines_[k], row_);
  // Comes after all the lines are filled, as a template can turn out blank for one row and not for
  // another; the origins are therefore kept per row.
  origins_ = close_up(lines);
  return true;
}

}  // namespace tagsmith::book
