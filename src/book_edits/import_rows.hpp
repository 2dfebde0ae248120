#pragma once
// Rows of a CSV file checked as addresses, before anything is written.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "book_edits/entries.hpp"
#include "csv/address_rows.hpp"
#include "csv/csv.hpp"

namespace tagsmith::book {

// The header row of every file we write, and the one we expect to read.
inline constexpr std::array<std::string_view, 5> kColumnNames = {"line1", "line2", "line3", "line4",
                                                                 "line5"};

// Problems kept to be told; past this many only their number is.
inline constexpr std::size_t kProblemsKept = 100;

struct CheckedRows {
  Entries records;                    // one per data row, when all are good
  std::vector<std::string> problems;  // each naming its row and column
  std::size_t more_problems = 0;      // problems found past those kept
  std::size_t rows = 0;               // data rows read
  std::vector<std::string> replaced;  // lines transliterated, as "row 2, line 1: Ø → O"
  std::size_t more_replaced = 0;
  void add_problem(std::string problem);
  bool good() const { return problems.empty(); }
};

// Parses the CSV text and checks every row: the header row first, then
// five fields a row, each a line a typed line could be. `room` is how many
// records may still be added.
CheckedRows check_rows(std::string_view csv_text, std::size_t room);
// The same, read as a stream: only `room` records are ever kept. With
// `read_past_room` false (a stream that may never end) the reading stops at
// the first row past the room, since nothing can be imported then.
CheckedRows check_rows(CsvReader::Pull pull, const CsvSettings& settings, std::size_t room,
                       bool read_past_room = true);

// Checks five UTF-8 lines (the FROM header) the same way.
CheckedRows check_lines(const std::array<std::string, 5>& lines);

}  // namespace tagsmith::book
