/*
 * Reads CSV text into rows of unquoted fields and writes a row back. parse_csv makes one pass with
 * `pos`, and each field ends on a comma, a row end or the end of the text, which decides whether
 * the row goes on. The first error ends the parse, with the rows finished before it left in the
 * table.
 */
#include "book/csv.hpp"

namespace tagsmith::book {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A CR without LF after it is not a row end but part of the field.
bool row_end_at(std::string_view s, std::size_t pos) {
  return s[pos] == '\n' || (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n');
}

bool needs_quotes(const std::string& field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  return field.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

CsvTable parse_csv(std::string_view s) {
  CsvTable table;
  std::size_t pos = s.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
  // Counts CSV rows, not text lines: a quoted field may hold line breaks.
  int row = 1;
  while (pos < s.size()) {
    CsvRow fields;
    for (;;) {
      const int column = static_cast<int>(fields.size()) + 1;
      std::string field;
      if (pos < s.size() && s[pos] == '"') {
        ++pos;
        bool closed = false;
        while (pos < s.size()) {
          if (s[pos] == '"') {
            // A doubled quote stands for one: "a""b" gives a"b.
            if (pos + 1 < s.size() && s[pos + 1] == '"') {
              field.push_back('"');
              pos += 2;
              continue;
            }
            ++pos;
            closed = true;
            break;
          }
          field.push_back(s[pos++]);
        }
        if (!closed) {
          table.error = CsvError{row, column, "a quoted field is not closed"};
          return table;
        }
        if (pos < s.size() && s[pos] != ',' && !row_end_at(s, pos)) {
          table.error = CsvError{row, column, "text follows the closing quote of a field"};
          return table;
        }
      } else {
        while (pos < s.size() && s[pos] != ',' && !row_end_at(s, pos)) {
          if (s[pos] == '"') {
            table.error = CsvError{row, column, "a quote inside a field that is not quoted"};
            return table;
          }
          field.push_back(s[pos++]);
        }
      }
      fields.push_back(std::move(field));
      if (pos < s.size() && s[pos] == ',') {
        ++pos;
        // A comma promises another field, so "a," gives two, the second empty.
        continue;
      }
      break;
    }
    // The field loop stops at a CR only when LF follows, so 2 never overshoots.
    if (pos < s.size()) pos += s[pos] == '\r' ? 2 : 1;
    table.rows.push_back(std::move(fields));
    ++row;
  }
  return table;
}

std::string csv_row(const CsvRow& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    const std::string& field = fields[i];
    if (!needs_quotes(field)) {
      out += field;
      continue;
    }
    out.push_back('"');
    for (char c : field) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out += "\r\n";
  return out;
}

}  // namespace tagsmith::book
