#pragma once
// Rows of a CSV file checked as addresses, before anything is written.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "book/entries.hpp"

namespace tagsmith::book {

// The header row of every file we write, and the one we expect to read.
inline constexpr std::array<std::string_view, 5> kColumnNames = {"line1", "line2", "line3", "line4",
                                                                 "line5"};

struct CheckedRows {
  Entries records;                    // one per data row, when all are good
  std::vector<std::string> problems;  // each naming its row and column
};

// Parses the CSV text and checks every row: the header row first, then
// five fields a row, each a line a typed line could be. `room` is how many
// records may still be added.
CheckedRows check_rows(std::string_view csv_text, std::size_t room);

// Checks five UTF-8 lines (the FROM header) the same way.
CheckedRows check_lines(const std::array<std::string, 5>& lines);

}  // namespace tagsmith::book
