/*
 * Turns the rows of a CSV file into address lines, barcode data, a sort key and extra fields.
 * start() must come first: it reads the header row and resolves the column names in the templates
 * to indexes, so that next() can fill them from each row without a search. Lines come either from
 * five columns named line1 to line5 or from templates, whose blank results are closed up. origins_
 * remembers which template line or column each line of the current row came from, and where() uses
 * it to place a message.
 */
#include "csv/address_rows.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>

#include "text/plural.hpp"
#include "text/utf8.hpp"
#include "unicode/unicode_text.hpp"

namespace tagsmith::book {
namespace {

// In the form line_key gives, lower case without blanks, because headers are compared in that
// form.
constexpr std::array<std::string_view, 5> kLineColumns = {"line1", "line2", "line3", "line4",
                                                          "line5"};

// Column names as people write them differ in case and padding only.
std::string name_key(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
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

bool blank(std::string_view s) {
  // An empty text is blank too; a tab or a no-break space counts as text.
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string header_row() {
  std::string names;
  for (auto name : kLineColumns) names += (names.empty() ? "" : ",") + std::string(name);
  return names;
}

// The header's names for a message: a few, and how many in all, when a file
// has more than a line can show.
std::string columns_of(const std::vector<std::string>& header) {
  // A header of 15 names lists 12 and then "and 3 more (15 columns in all)".
  constexpr std::size_t kShown = 12;
  std::string list;
  constexpr std::size_t kLongestName = 40;  // characters
  for (std::size_t i = 0; i < header.size() && i < kShown; ++i) {
    std::string_view name = header[i];
    std::size_t cut = 0;
    for (std::size_t n = 0; cut < name.size() && n < kLongestName; ++n) {
      const std::size_t length = text::utf8_length(name.substr(cut));
      // The cut falls between whole characters; a length of 0 is stepped over as one byte, so the
      // loop always moves on.
      cut += length == 0 ? 1 : length;
    }
    list += (list.empty() ? "" : ", ") + std::string(name.substr(0, cut)) +
            (cut < name.size() ? "..." : "");
  }
  if (header.size() > kShown) {
    list += " and " + std::to_string(header.size() - kShown) + " more (" +
            std::to_string(header.size()) + " columns in all)";
  }
  return list.empty() ? "none" : list;
}

// "Name#2": the second column of that name, counting from the left.
struct ColumnName {
  std::string base;
  std::size_t occurrence = 0;  // 0: no #N
};
ColumnName split_occurrence(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The last # counts, so "A#1#2" is the second column named "A#1". The number has one to six
  // digits and no leading zero; otherwise the whole text stays a plain name, as with "Item#" or
  // "Item#02".
  const auto hash = name.rfind('#');
  if (hash == std::string::npos || hash + 1 >= name.size() || name[hash + 1] == '0' ||
      name.size() - hash - 1 > 6) {
    return {name, 0};
  }
  std::size_t n = 0;
  for (std::size_t i = hash + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return {name, 0};
    n = n * 10 + static_cast<std::size_t>(name[i] - '0');
  }
  return {name.substr(0, hash), n};
}

// The column a name picks, or why none: no such name, or a name that
// several columns share and no #N to say which.
struct ColumnLookup {
  // Empty while same_name is not: the name is shared, or its #N is past the last such column. Both
  // empty: there is no such column.
  std::optional<std::size_t> index;
  ColumnName name;
  std::vector<std::size_t> same_name;  // every column of the name, from 0
};

// `key_of` decides which spellings are equal: name_key for templates, line_key for the five line
// columns. The given name is composed to NFC here; the header must be composed already, as start()
// does it, or equal names in different Unicode forms would not match.
ColumnLookup find_column(const std::vector<std::string>& header, const std::string& given,
                         std::string (*key_of)(std::string_view)) {
  ColumnLookup found;
  found.name = {given, 0};
  const auto all = [&](const std::string& name) {
    std::vector<std::size_t> columns;
    const std::string key = key_of(nfc(name));
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (key_of(header[c]) == key) columns.push_back(c);
    }
    return columns;
  };
  found.same_name = all(given);
  // A column really named "Item#2" is that column; otherwise #2 counts.
  if (found.same_name.empty()) {
    // With the header Item,Item,Qty, "Item#2" matches no column as it stands, so it splits into
    // Item and 2; same_name becomes 0 and 1, and index 1 is picked.
    const ColumnName split = split_occurrence(given);
    // A bare "#2" has no name before the #, and must not go on to count columns with empty names.
    if (split.occurrence > 0 && !key_of(split.base).empty()) {
      found.name = split;
      found.same_name = all(split.base);
    }
  }
  if (found.name.occurrence > 0) {
    // "Item#3" with two such columns leaves index empty but same_name filled, which not_one_column
    // turns into its message.
    if (found.name.occurrence <= found.same_name.size()) {
      found.index = found.same_name[found.name.occurrence - 1];
    }
  } else if (found.same_name.size() == 1) {
    found.index = found.same_name.front();
  }
  return found;
}

// Takes indexes from 0 and shows them from 1: 0, 2 and 4 give "columns 1, 3 and 5".
std::string column_numbers(const std::vector<std::size_t>& columns) {
  std::string list;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) list += i + 1 == columns.size() ? " and " : ", ";
    list += std::to_string(columns[i] + 1);
  }
  return (columns.size() == 1 ? "column " : "columns ") + list;
}

// Why a name that some column has picks none; `braces` for a template's {Name}.
std::string not_one_column(const ColumnLookup& found, bool braces) {
  // Expects a lookup with no index and at least one column in same_name. A name with #N gets the
  // count that exists; a shared name gets the choices to write, such as "{Item#1} or {Item#2}".
  const std::string& base = found.name.base;
  const std::size_t n = found.same_name.size();
  const std::string shared = text::count_of(n, "column", "columns") + " named \"" + base + "\" (" +
                             column_numbers(found.same_name) + ")";
  if (found.name.occurrence > 0) {
    return "the file has only " + shared + ", no " + base + "#" +
           std::to_string(found.name.occurrence);
  }
  std::string choices;
  for (std::size_t i = 1; i <= n; ++i) {
    if (i > 1) choices += i == n ? " or " : ", ";
    choices += (braces ? "{" : "") + base + "#" + std::to_string(i) + (braces ? "}" : "");
  }
  return "the file has " + shared + ", which is ambiguous: write " + choices + " for one of them";
}

}  // namespace

bool CsvSettings::mapped() const {
  // One template is enough to turn mapping on; the lines left without one then come out empty.
  return std::any_of(templates.begin(), templates.end(),
                     [](const std::string& t) { return !t.empty(); });
}

Result<LineTemplate> parse_template(const std::string& text) {
  LineTemplate out;
  out.source = text;
  const auto literal = [&out](char c) {
    // A character joins the literal before it, or starts a new piece after a column, so two
    // literals never stand side by side. fill_template relies on this.
    if (out.pieces.empty() || out.pieces.back().column) out.pieces.push_back({});
    out.pieces.back().text.push_back(c);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Doubled braces are tested before single ones: "{{Name}}" is the plain text {Name}, while
    // "{{{Name}}}" is the column's value between braces.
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
    // A word after the last bar that is no filter stays in the name, so a column called "A|B" can
    // still be named. "{Land|Country}" gives the column Land with the country filter.
    if (const std::size_t bar = piece.text.rfind('|'); bar != std::string::npos) {
      const std::string filter = name_key(std::string_view(piece.text).substr(bar + 1));
      if (filter == "country" || filter == "upper") {
        piece.filter = filter == "country" ? Filter::country : Filter::upper;
        piece.text.erase(bar);
      }
    }
    if (name_key(piece.text).empty()) return failure("{} names no column");
    out.pieces.push_back(std::move(piece));
    // Goes on after the closing brace, once the loop has added its one.
    i = close;
  }
  return out;
}

namespace {

// The two-letter codes ISO 3166 gives a country, as ICU knows them.
bool iso_country(const std::string& code) {
  // ICU ends its list with a null pointer, and its codes are upper case, so `code` must be too.
  for (const char* const* known = icu::Locale::getISOCountries(); *known != nullptr; ++known) {
    if (code == *known) return true;
  }
  return false;
}

}  // namespace

std::string filtered(Filter filter, const std::string& text) {
  switch (filter) {
    case Filter::none: break;
    case Filter::upper: {
      std::string out;
      // The root locale keeps the result the same whatever the user's language; Turkish rules
      // would give i a dotted capital.
      icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
      return out;
    }
    case Filter::country: {
      // The blanks are dropped for the test alone: " de " becomes "Germany", but a text that is
      // not a known two-letter code comes back unchanged, blanks included.
      std::string_view code(text);
      while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
      while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
      std::string upper;
      for (const char c : code) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return text;
        upper.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
      }
      if (upper.size() != 2 || !iso_country(upper)) return text;
      icu::UnicodeString name;
      icu::Locale("", upper.c_str()).getDisplayCountry(icu::Locale::getEnglish(), name);
      std::string out;
      name.toUTF8String(out);
      return out.empty() ? text : out;
    }
  }
  return text;
}

// Joins the fields that have text and drops the separators of the blank ones. With "{Zip} {City},
// {State}" and a blank City, the space after Zip is kept as the separator and the comma is passed
// over: "12 NY".
std::string fill_template(const LineTemplate& line, const CsvRow& cells) {
  const auto& pieces = line.pieces;
  const auto first = std::find_if(pieces.begin(), pieces.end(), [](auto& p) { return p.column; });
  // With no column the template is constant text, which is one literal piece at most.
  if (first == pieces.end()) return pieces.empty() ? "" : pieces.front().text;
  const auto last = std::find_if(pieces.rbegin(), pieces.rend(), [](auto& p) { return p.column; });
  // Built in one string, the text before the first field and after the
  // last only when some field has text.
  std::string out;
  for (auto it = pieces.begin(); it != first; ++it) out += it->text;
  bool any = false;
  const std::string* between = nullptr;  // the first literal since the last field with text
  for (auto it = first; it != last.base(); ++it) {
    if (!it->column) {
      if (between == nullptr) between = &it->text;
      continue;
    }
    // next() has checked that the row is as wide as the header, so the index is in range; at()
    // would throw otherwise.
    const std::string& value = cells.at(it->index);
    if (blank(value)) continue;
    // A separator is written only between two fields with text, so a blank first field leaves no
    // stray comma in front.
    if (any && between != nullptr) out += *between;
    if (it->filter == Filter::none) {
      out += value;
    } else {
      out += filtered(it->filter, value);
    }
    any = true;
    between = nullptr;
  }
  // "Attn: {Name}" with a blank Name gives nothing at all, so that close_up can take the line out.
  if (!any) return "";
  for (auto it = last.base(); it != pieces.end(); ++it) out += it->text;
  return out;
}

Result<> FieldTemplates::bind(const std::vector<std::string>& templates,
                              const std::vector<std::string>& places,
                              const std::vector<std::string>& header) {
  // Starts afresh on each call. On a failure the templates before the faulty one stay bound, so
  // the caller must not go on to fill().
  templates_.clear();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const std::string place = i < places.size() ? places[i] : "a template";
    auto parsed = parse_template(templates[i]);
    if (!parsed) return failure(place + ": " + parsed.error().message);
    for (TemplatePiece& piece : parsed->pieces) {
      if (!piece.column) continue;
      const ColumnLookup found = find_column(header, piece.text, name_key);
      if (found.same_name.empty()) {
        return failure(place + ": the file has no column named \"" + piece.text +
                       "\"; its columns are: " + columns_of(header));
      }
      if (!found.index) return failure(place + ": " + not_one_column(found, true));
      // Kept in the piece, so that the search through the header is done once and not for each
      // row.
      piece.index = *found.index;
    }
    templates_.push_back(std::move(*parsed));
  }
  return {};
}

void FieldTemplates::fill(const CsvRow& cells, std::vector<std::string>& out) const {
  out.resize(templates_.size());
  for (std::size_t i = 0; i < templates_.size(); ++i) out[i] = fill_template(templates_[i], cells);
}

// Moves the lines with text up, in their order, and tells where each came from, counted from 1,
// with 0 for an empty place. A, blank, B becomes A, B, blank, with origins 1, 3, 0.
LineOrigins close_up(Lines& lines) {
  LineOrigins origins{};
  std::size_t kept = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (blank(lines[k])) continue;
    origins[kept] = static_cast<int>(k) + 1;
    // A line already in its place is left alone, as moving a string onto itself could lose its
    // text.
    if (kept != k) lines[kept] = std::move(lines[k]);
    ++kept;
  }
  // The lines moved from hold no defined text until they are cleared.
  for (std::size_t k = kept; k < lines.size(); ++k) lines[k].clear();
  return origins;
}

std::optional<std::string> past_five_lines(const AddressRows& rows, const Lines& lines,
                                           const std::string& holder) {
  // Ask this before the next row is read: where() answers from the origins of the current row.
  const auto count = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !blank(l); }));
  if (count <= kRecordLines) return std::nullopt;
  // Mapped lines are closed up: the sixth is the first that has no room.
  return rows.where(static_cast<int>(kRecordLines) + 1) + ": the address has " +
         std::to_string(count) + " lines, and " + holder + " holds " + std::to_string(kRecordLines);
}

AddressRows::AddressRows(CsvReader::Pull pull, CsvSettings settings)
    : reader_(std::move(pull), settings.delimiter), settings_(std::move(settings)) {}

Result<> AddressRows::start() {
  CsvRow row;
  if (!reader_.next(row)) {
    // No first row means either a read error, which is told with its place, or an empty file.
    if (const auto& e = reader_.error()) {
      return failure("row " + std::to_string(e->row) + ", column " + std::to_string(e->column) +
                     ": " + e->what);
    }
    return failure("row 1: the first row must name the five lines: " + header_row());
  }
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (invalid_utf8_at(row[c])) {
      return failure("row 1, column " + std::to_string(c + 1) +
                     ": the column's name is not valid UTF-8 text; read a Windows-1252 file "
                     "with --encoding cp1252");
    }
    // Composed, so that a name matches however its accents were encoded in the file.
    header_.push_back(nfc(row[c]));
  }
  if (!settings_.data_template.empty()) {
    const std::string& text = settings_.data_template;
    // A column's name alone names that column.
    auto parsed =
        parse_template(text.find('{') == std::string::npos && text.find('}') == std::string::npos
                           ? "{" + text + "}"
                           : text);
    if (!parsed) return failure("--barcode '" + text + "': " + parsed.error().message);
    data_template_ = std::move(*parsed);
    if (auto found = find_template(*data_template_, ""); !found) return found;
  }
  if (!settings_.sort_template.empty()) {
    auto parsed = parse_template(settings_.sort_template);
    if (!parsed) {
      return failure("--sort '" + settings_.sort_template + "': " + parsed.error().message);
    }
    sort_ = std::move(*parsed);
    if (auto found = find_template(*sort_, "--sort"); !found) return found;
  }
  // The extra fields are bound in every mode, so this comes before the returns that depend on how
  // the lines are made.
  if (auto bound = field_templates_.bind(settings_.fields, settings_.field_places, header_);
      !bound) {
    return bound;
  }
  // Comes after the barcode and sort templates are set, because find_columns asks every_column(),
  // which looks at both. With fields_only and no line templates, the file need not have the five
  // line columns.
  if (!mapped()) return settings_.fields_only ? Result<>{} : find_columns();
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const std::string& text = settings_.templates[k];
    auto parsed = parse_template(text);
    if (!parsed) {
      return failure("--line" + std::to_string(k + 1) + " '" + text +
                     "': " + parsed.error().message);
    }
    // An option left empty parses to a template without pieces, which fills to an empty line.
    lines_[k] = std::move(*parsed);
    if (auto found = find_template(lines_[k], "--line" + std::to_string(k + 1)); !found) {
      return found;
    }
  }
  return {};
}

// Each column the template names, found in the header row; `option` names
// the template in the message ("" for the barcode's).
Result<> AddressRows::find_template(LineTemplate& line, const std::string& option) const {
  for (TemplatePiece& piece : line.pieces) {
    if (!piece.column) continue;
    const ColumnLookup found = find_column(header_, piece.text, name_key);
    if (found.same_name.empty()) {
      if (option.empty()) {
        return failure("the first row names no column \"" + piece.text +
                       "\" for the barcodes; its columns are: " + columns_of(header_));
      }
      return failure("the file has no column named \"" + piece.text + "\" (" + option +
                     "); its columns are: " + columns_of(header_));
    }
    if (!found.index) {
      // A barcode's column given by its name alone is named so again.
      const std::string& given = option.empty() ? settings_.data_template : line.source;
      // The choices are offered in the style the user wrote: Item#1 for a bare column name,
      // {Item#1} for a template.
      const bool braces = given.find('{') != std::string::npos;
      return failure((option.empty() ? std::string("--barcode") : option) + " '" + given +
                     "': " + not_one_column(found, braces));
    }
    piece.index = *found.index;
  }
  return {};
}

Result<> AddressRows::find_columns() {
  bool lines = true;
  if (!every_column()) {
    // With nothing but the lines wanted, the header must be exactly the five names in order;
    // columns_ is not written here, and the rows are read through the values it already has.
    lines = header_.size() == kLineColumns.size();
    for (std::size_t i = 0; lines && i < header_.size(); ++i)
      lines = line_key(header_[i]) == kLineColumns[i];
  } else {
    // Beside a data column the lines are found by name, in any order.
    for (std::size_t k = 0; lines && k < kLineColumns.size(); ++k) {
      const ColumnLookup found = find_column(header_, std::string(kLineColumns[k]), line_key);
      if (found.same_name.size() > 1) {
        return failure("row 1: the file has " + std::to_string(found.same_name.size()) +
                       " columns named \"" + std::string(kLineColumns[k]) + "\" (" +
                       column_numbers(found.same_name) +
                       "); say which columns make each line with --line1 to --line5 ({" +
                       std::string(kLineColumns[k]) + "#1} for the first of them)");
      }
      // The first missing name ends the search, and the general message below tells what is
      // needed.
      lines = found.index.has_value();
      if (lines) columns_[k] = *found.index;
    }
  }
  if (lines) return {};
  return failure("row 1: the first row must name the five lines: " + header_row() +
                 "; or say which columns make each line with --line1 to --line8 or --map NAME "
                 "(the file's columns: " +
                 columns_of(header_) + ")");
}

int AddressRows::template_line(int line) const {
  // Lines count from 1 and refer to the current row; 0 means that the line has no template line.
  if (line <= 0 || line > static_cast<int>(kTemplateLines)) return 0;
  return origins_.at(static_cast<std::size_t>(line - 1));
}

std::string AddressRows::where(int line) const {
  std::string at = "row " + std::to_string(current_);
  if (line <= 0) return at;
  const auto k = static_cast<std::size_t>(line - 1);
  const int from = k < origins_.size() ? origins_[k] : 0;
  if (from <= 0) return at;
  if (!mapped()) {
    const auto column = static_cast<std::size_t>(from - 1);
    if (column >= columns_.size()) return at;
    return at + ", column " + std::to_string(columns_.at(column) + 1) + " (" +
           std::string(kLineColumns.at(column)) + ")";
  }
  return at + ", --line" + std::to_string(from);
}

bool AddressRows::at_end(std::vector<std::string>& problems) const {
  // Returns false in both cases, so next() can pass it on; a plain end of file adds no problem, a
  // read error adds one.
  if (const auto& e = reader_.error()) {
    problems.push_back("row " + std::to_string(e->row) + ", column " + std::to_string(e->column) +
                       ": " + e->what);
  }
  return false;
}

// Gives true for a faulty row too, with empty lines and a problem added, so that the caller can go
// on and collect the faults of the whole file. False means that there are no more rows.
bool AddressRows::next(Lines& lines, std::vector<std::string>& problems) {
  // A stashed row is already in row_, read ahead while a blank line was being judged.
  if (!stashed_ && !reader_.next(row_)) return at_end(problems);
  stashed_ = false;
  current_ = reader_.row_number();
  // A blank line reads as one empty field. In a file with a single column that is a real row with
  // an empty cell, so it is let through.
  if (row_.size() == 1 && row_[0].empty() && header_.size() != 1) {
    // One blank line after the last row is nothing; before another, a fault.
    if (!reader_.next(row_)) return at_end(problems);
    // row_ now holds the row after the blank one, while current_ still has the blank row's number
    // for the message.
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
  data_text_.clear();
  sort_key_.clear();
  // Until the row is read, each line stands for its own template line.
  origins_ = {};
  for (std::size_t k = 0; k < (mapped() ? origins_.size() : columns_.size()); ++k) {
    origins_[k] = static_cast<int>(k) + 1;
  }
  const bool every_column = this->every_column();
  // Without templates or extra fields a row holds just the five lines; otherwise it must match the
  // header, which keeps the column indexes within the row.
  const std::size_t want = every_column ? header_.size() : kLineColumns.size();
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
      problems.push_back(at + ": the field is not valid UTF-8 text (byte " +
                         std::to_string(*bad + 1) +
                         " of it); a file saved as Windows-1252 (ANSI) is read with --encoding "
                         "cp1252");
      return true;
    }
    // Comes before the cells are used, so the barcode, fields, lines and sort key all see the
    // unescaped text.
    if (settings_.escaped_formulas) row_[c] = unescape_cell(row_[c]);
  }
  // Filled from a composed copy, because row_ must stay as the file has it until the barcode's
  // data is taken.
  if (!field_templates_.empty()) field_templates_.fill(nfc_cells(), fields_);
  // A barcode's data goes as the file has it: composing it would change
  // its bytes.
  const auto data_line = static_cast<std::size_t>(settings_.data_line);
  const std::size_t line_count = mapped() ? lines.size() : columns_.size();
  // A data_line of 0, or one past the last line, means that no line is set aside for the barcode.
  const bool has_data_line = data_line >= 1 && data_line <= line_count;
  // The barcode's own template goes before the data line as the source of the text, but a data
  // line that is set is still taken out of the address below.
  if (data_template_) {
    data_text_ = fill_template(*data_template_, row_);
  } else if (has_data_line) {
    data_text_ =
        mapped() ? fill_template(lines_[data_line - 1], row_) : row_[columns_[data_line - 1]];
  }
  if (!mapped()) {
    if (!settings_.fields_only) {
      for (std::size_t k = 0; k < columns_.size(); ++k) lines[k] = nfc(row_[columns_[k]]);
    }
    if (sort_) sort_key_ = fill_template(*sort_, nfc_cells());
  } else {
    // Composing in place is fine from here on, as the barcode's data has been copied out.
    for (std::string& cell : row_) compose(cell);
    for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = fill_template(lines_[k], row_);
    if (sort_) sort_key_ = fill_template(*sort_, row_);
  }
  // Each line's template line, through the barcode's line taken out and the
  // closing up.
  LineOrigins origins{};
  for (std::size_t k = 0; k < line_count; ++k) origins[k] = static_cast<int>(k) + 1;
  // The barcode's line is printed under the barcode, not in the address.
  if (has_data_line) {
    const auto at = static_cast<std::ptrdiff_t>(data_line - 1);
    std::rotate(lines.begin() + at, lines.begin() + at + 1, lines.end());
    lines.back().clear();
    std::rotate(origins.begin() + at, origins.begin() + at + 1, origins.end());
    origins.back() = 0;
  }
  origins_ = origins;
  // Lines from the five columns keep their gaps; only mapped lines are closed up.
  if (mapped()) {
    const LineOrigins closed = close_up(lines);
    for (std::size_t k = 0; k < closed.size(); ++k) {
      origins_[k] = closed[k] > 0 ? origins[static_cast<std::size_t>(closed[k] - 1)] : 0;
    }
  }
  return true;
}

bool AddressRows::every_column() const {
  // Tells whether rows are as wide as the header rather than five fields. A new setting that reads
  // columns by name must be added here, or its indexes could lie outside the row.
  return mapped() || data_template_ || sort_ || !settings_.fields.empty() || settings_.fields_only;
}

CsvRow AddressRows::nfc_cells() const {
  // A copy, so that row_ keeps the file's own bytes.
  CsvRow cells;
  cells.reserve(row_.size());
  for (const std::string& cell : row_) cells.push_back(nfc(cell));
  return cells;
}

}  // namespace tagsmith::book
