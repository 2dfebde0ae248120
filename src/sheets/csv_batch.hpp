#pragma once
// A batch from a CSV file of any length: every row checked in one pass
// before anything is drawn or printed, then read again row by row, so that
// memory stays the same for ten rows or a million. Standard input is kept
// in a temporary file for the second pass.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book_edits/actions.hpp"
#include "sheets/external_sort.hpp"
#include "sheets/ranges.hpp"
#include "store/address_record.hpp"

namespace tagsmith::sheets {

// What the lines become: code page 437 for printer bytes and add.dta,
// Unicode text drawn on the printer's label's picture (five lines of 39
// characters, as on paper), or Unicode text of any length and up to eight
// lines drawn by a layout.
enum class LineKind { code_page, unicode, text };

// One row's address.
struct CsvLabel {
  // As the label code takes it: code page 437, with '?' standing for a
  // character drawn from `text` in a picture.
  AddressRecord record{};
  book::Lines text;                 // composed UTF-8, for pictures
  book::LineOrigins origins{};      // each line's template line
  bool templated = false;           // from --line1..--line8 or --map, not the columns
  std::string data;                 // the barcode's data as the file has it, when one is read
  std::vector<std::string> fields;  // the templates read beside the lines (a design's)
  int row = 0;                      // the file's row, the header row being row 1
};

// Which rows go, and in what order.
struct RowChoice {
  Ranges rows;  // data rows, the header row not counted (all, when none)
  // With a --sort template in the input's settings: the bytes of rows held
  // for sorting before they go to temporary files.
  std::size_t sort_memory = std::size_t{16} * 1024 * 1024;
};

// Rows not drawn because their address lines are all empty (an order's
// item rows), told by number.
struct Skipped {
  std::size_t count = 0;
  std::vector<int> rows;  // the first of them, as the file numbers them
};

class CsvBatch {
 public:
  CsvBatch(std::string path, book::CsvInput input, LineKind kind, RowChoice choice = {});
  ~CsvBatch();
  CsvBatch(const CsvBatch&) = delete;
  CsvBatch& operator=(const CsvBatch&) = delete;

  // The checking pass. False when the batch must not go on (problems).
  bool check(std::vector<std::string>& problems, std::vector<std::string>& warnings);
  // The rows that make labels: chosen, with an address, in order.
  std::size_t rows() const { return rows_; }
  const Skipped& skipped() const { return skipped_; }
  // The most characters of any first line: the widest label's.
  std::size_t widest_line1() const { return widest_; }

  // The second pass: each row's label in order; stops when `take` says false.
  // The problem, if the file changed under us or cannot be read again.
  std::optional<std::string> each(const std::function<bool(const CsvLabel&)>& take);

  // Gets each good row's label in the checking pass: what the drawing
  // needs to know of the whole run beforehand. A problem it gives (a
  // barcode that cannot be made) is the row's.
  std::function<std::optional<std::string>(const CsvLabel&)> check_row;

  // Calls `progress(rows)` now and then in either pass.
  std::function<void(std::size_t)> progress;

 private:
  std::string path_;
  book::CsvInput input_;
  LineKind kind_;
  RowChoice choice_;
  std::unique_ptr<ExternalSort> sorted_;
  Skipped skipped_;
  std::size_t rows_ = 0;
  std::size_t widest_ = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> spool_{nullptr, &std::fclose};
};

// Each row's `copies`: together (1 1 2 2), or, collated, in sets (1 2 1 2),
// each set a reading of the file; until `take` says stop. Why a reading
// failed, if one did.
std::optional<std::string> each_copy(CsvBatch& batch, int copies, bool collate,
                                     const std::function<bool(const CsvLabel&)>& take);

}  // namespace tagsmith::sheets
