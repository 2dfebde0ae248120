#pragma once
// The address book commands, each on add.dta and header.dta in the current
// directory. Each returns what it did (its output, and the notes to tell
// beside it) or why it refused or failed, nothing changed; the command line
// tells them.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "book_edits/book_files.hpp"
#include "csv/address_rows.hpp"
#include "result/result.hpp"
#include "unicode/text_input.hpp"

namespace tagsmith::book {

// How a CSV file is read: its encoding, delimiter and columns.
struct CsvInput {
  Encoding encoding = Encoding::automatic;
  CsvSettings settings;
  std::string mapped_barcode;  // the barcode template a --map mapping gives, for batches
};

// What a command did: its output, and the lines to tell beside it on the
// error stream (notes, warnings), in order.
struct Report {
  std::string out;
  std::vector<std::string> told;

  // The command refused or failed after what it told so far.
  tl::unexpected<Error> refused(std::string message, std::vector<std::string> details = {}) {
    Error error{std::move(message)};
    error.details = std::move(details);
    error.told = std::move(told);
    return tl::unexpected<Error>(std::move(error));
  }
};

Result<Report> list_entries(bool csv, bool utf8);
// To `file`, or to the output when there is none; `escape_formulas` puts a '
// before a cell a spreadsheet would run as a formula.
Result<Report> export_entries(const std::optional<std::string>& file, bool escape_formulas = false);
// From `file` ("-" is standard input).
Result<Report> import_entries(const std::string& file, bool replace, const CsvInput& input = {});
Result<Report> show_header(bool utf8);
Result<Report> set_header(const std::array<std::string, 5>& lines);
// Both refuse, changing nothing, when entry N no longer holds what was read
// (another program changed add.dta meanwhile), telling what it was and
// what it is now; and, with `if_line1`, when its first line is not that
// text, and with `if_entry` when the entry's guard (entry_guard, as
// `list` shows it) is not that one (each one for each number, in order),
// so a script acts on the address it means and not on whoever has the
// number now; a guarded delete run twice deletes nothing the second time.
Result<Report> edit_line(int n, int k, const std::string& text, bool utf8,
                         const std::vector<std::string>& if_line1 = {},
                         const std::vector<std::string>& if_entry = {});
Result<Report> delete_numbers(const std::vector<int>& numbers, bool utf8,
                              const std::vector<std::string>& if_line1 = {},
                              const std::vector<std::string>& if_entry = {});
// The same on `book` as it was loaded earlier.
Result<Report> edit_read(AddressFile& book, int n, int k, const std::string& text, bool utf8,
                         const std::vector<std::string>& if_line1 = {},
                         const std::vector<std::string>& if_entry = {});
Result<Report> delete_read(AddressFile& book, const std::vector<int>& numbers, bool utf8,
                           const std::vector<std::string>& if_line1 = {},
                           const std::vector<std::string>& if_entry = {});

// A command's steps on a new Report; a data file found unreadable midway
// (another program made it a FIFO) refuses it after what was told.
template <class Steps>
Result<Report> guarded(Steps steps) {
  Report report;
  try {
    return steps(report);
  } catch (const Unreadable& e) {
    return report.refused(e.what());
  }
}

}  // namespace tagsmith::book
