/*
 * Turns CSV rows, or five given lines, into address records, all or nothing: either every record
 * is good or only problems come back. A parse error or a wrong header row ends the check at once;
 * after that a bad row or field is noted and the check goes on, so one run can show many. Each
 * field goes through line_from_utf8 and, when it has no problem, set_line.
 */
#include "book/import_rows.hpp"

#include <algorithm>
#include <cctype>

#include "book/cp437_text.hpp"
#include "book/csv.hpp"
#include "store/form.hpp"

namespace tagsmith::book {
namespace {

// A spreadsheet may capitalise or pad the names; nothing else is taken.
bool names_the_lines(const CsvRow& row) {
  // The sizes must agree before the loop indexes kColumnNames.
  if (row.size() != kColumnNames.size()) return false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    std::string name;
    for (char c : row[i]) {
      if (c != ' ') name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (name != kColumnNames[i]) return false;
  }
  return true;
}

// Rows and columns count from 1; column 0 names the row alone.
std::string at(int row, int column) {
  std::string where = "row " + std::to_string(row);
  if (column > 0) {
    where += ", column " + std::to_string(column) + " (" +
             std::string(kColumnNames.at(static_cast<std::size_t>(column) - 1)) + ")";
  }
  return where;
}

std::string header_row() {
  std::string names;
  for (auto name : kColumnNames)
    names += names.empty() ? std::string(name) : "," + std::string(name);
  return names;
}

}  // namespace

CheckedRows check_rows(std::string_view csv_text, std::size_t room) {
  CheckedRows checked;
  const CsvTable table = parse_csv(csv_text);
  if (table.error) {
    const auto& e = *table.error;
    checked.problems.push_back("row " + std::to_string(e.row) + ", column " +
                               std::to_string(e.column) + ": " + e.what);
    return checked;
  }
  if (table.rows.empty() || !names_the_lines(table.rows.front())) {
    checked.problems.push_back("row 1: the first row must name the five lines: " + header_row());
    return checked;
  }
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    // Row 1 is the header, so index 1 is row 2 of the file.
    const int row = static_cast<int>(r) + 1;
    const CsvRow& fields = table.rows[r];
    if (fields.size() != kColumnNames.size()) {
      checked.problems.push_back(at(row, 0) + ": " + std::to_string(fields.size()) +
                                 (fields.size() == 1 ? " field" : " fields") +
                                 "; a row holds five, one for each line");
      continue;
    }
    form record;
    clear_form(record);
    bool good = true;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const LineText text = line_from_utf8(fields[c]);
      if (text.problem) {
        checked.problems.push_back(at(row, static_cast<int>(c) + 1) + ": the field " +
                                   *text.problem);
        good = false;
        // Goes on to the other fields, so that each bad one is named.
        continue;
      }
      set_line(record, static_cast<int>(c) + 1, text.bytes);
    }
    if (good) checked.records.push_back(record);
  }
  const std::size_t rows = table.rows.size() - 1;
  if (rows > room) {
    // Names the first row past the room: with room for 3, rows 2 to 4 fit and row 5 does not.
    checked.problems.push_back(at(static_cast<int>(room) + 2, 0) + ": the file holds " +
                               std::to_string(rows) + (rows == 1 ? " address" : " addresses") +
                               " and there is room for " + std::to_string(room) + " more (" +
                               std::to_string(kMaxRecords) + " at most)");
  }
  // One problem anywhere drops the good records too.
  if (!checked.problems.empty()) checked.records.clear();
  return checked;
}

CheckedRows check_lines(const std::array<std::string, 5>& lines) {
  CheckedRows checked;
  form record;
  clear_form(record);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LineText text = line_from_utf8(lines[k]);
    if (text.problem) {
      checked.problems.push_back("line " + std::to_string(k + 1) + ": the text " + *text.problem);
      continue;
    }
    set_line(record, static_cast<int>(k) + 1, text.bytes);
  }
  // A record is given only when all five lines passed.
  if (checked.problems.empty()) checked.records.push_back(record);
  return checked;
}

}  // namespace tagsmith::book
