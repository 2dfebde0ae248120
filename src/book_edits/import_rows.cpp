/*
 * Turns CSV rows, or five typed lines, into address records, and gives either a complete set or
 * none. Text handed over whole goes through the same stream reader as other input; each row is
 * counted, held against the room left, checked for problems, then converted line by line into a
 * record. Problems gather across rows instead of ending the run at the first, so one pass can tell
 * them together. good() says which of the two came out.
 */
#include "book_edits/import_rows.hpp"

#include "store/address_record.hpp"
#include "text/plural.hpp"
#include "unicode/cp437_text.hpp"

namespace tagsmith::book {

void CheckedRows::add_problem(std::string problem) {
  if (problems.size() < kProblemsKept) {
    problems.push_back(std::move(problem));
  } else {
    ++more_problems;
  }
}

CheckedRows check_rows(std::string_view csv_text, std::size_t room) {
  CsvSettings settings;
  settings.delimiter = ',';
  return check_rows(pull_from(csv_text), settings, room);
}

CheckedRows check_rows(CsvReader::Pull pull, const CsvSettings& settings, std::size_t room,
                       bool read_past_room) {
  CheckedRows checked;
  AddressRows rows(std::move(pull), settings);
  if (auto started = rows.start(); !started) {
    checked.add_problem(std::move(started.error().message));
    return checked;
  }
  Lines lines;
  std::vector<std::string> problems;
  int first_past_room = 0;
  bool stopped = false;
  while (rows.next(lines, problems)) {
    ++checked.rows;
    // Equality makes this hit once: with room for 2, the third row's number is kept for the
    // message, though later rows may go on being counted.
    if (checked.rows == room + 1) first_past_room = rows.row();
    if (checked.rows > room && !read_past_room) {
      stopped = true;
      break;
    }
    for (std::string& p : problems) checked.add_problem(std::move(p));
    if (!problems.empty()) {
      problems.clear();
      continue;
    }
    if (auto past = past_five_lines(rows, lines, "an address of add.dta")) {
      checked.add_problem(std::move(*past));
      continue;
    }
    AddressRecord record;
    clear_record(record);
    bool good = true;
    for (std::size_t k = 0; k < kRecordLines; ++k) {
      const LineText text = line_from_cell(lines[k], settings.transliterate);
      if (text.replaced) {
        if (checked.replaced.size() < kProblemsKept) {
          checked.replaced.push_back(rows.where(static_cast<int>(k) + 1) + ": " + lines[k] +
                                     " \xE2\x86\x92 " + display_text(text.bytes, true));
        } else {
          ++checked.more_replaced;
        }
      }
      // The other lines of the row are still checked, so each bad one is told; set_line never gets
      // a text that has a problem.
      if (text.problem) {
        checked.add_problem(rows.where(static_cast<int>(k) + 1) + ": the " +
                            (rows.mapped() ? "line " : "field ") + *text.problem);
        good = false;
        continue;
      }
      set_line(record, static_cast<int>(k) + 1, text.bytes);
    }
    // After the first problem no more records are kept, and the size test bounds them when rows
    // past the room are read.
    if (good && checked.good() && checked.records.size() < room) checked.records.push_back(record);
  }
  // Takes what the loop left untold: problems reported by a next() that returned false, or those
  // of the row that caused the break.
  for (std::string& p : problems) checked.add_problem(std::move(p));
  if (stopped) {
    checked.add_problem("row " + std::to_string(first_past_room) + ": past the room for " +
                        std::to_string(room) + " more addresses (" + std::to_string(kMaxRecords) +
                        " at most); nothing can be imported, so the input was read no further");
  } else if (checked.rows > room) {
    const std::size_t n = checked.rows;
    checked.add_problem("row " + std::to_string(first_past_room) + ": the file holds " +
                        text::count_of(n, "address", "addresses") + " and there is room for " +
                        std::to_string(room) + " more (" + std::to_string(kMaxRecords) +
                        " at most)");
  }
  // Good rows before the first bad one were kept until here; they go, so that nothing is imported
  // in part.
  if (!checked.good()) checked.records.clear();
  return checked;
}

CheckedRows check_lines(const std::array<std::string, 5>& lines) {
  CheckedRows checked;
  AddressRecord record;
  clear_record(record);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LineText text = line_from_utf8(lines[k]);
    if (text.problem) {
      checked.add_problem("line " + std::to_string(k + 1) + ": the text " + *text.problem);
      continue;
    }
    set_line(record, static_cast<int>(k) + 1, text.bytes);
  }
  if (checked.good()) checked.records.push_back(record);
  return checked;
}

}  // namespace tagsmith::book
