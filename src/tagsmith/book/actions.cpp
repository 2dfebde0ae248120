/*
 * Carries out the address book commands and turns each outcome into messages and an exit status.
 * Commands that change the list load it whole, refuse one that was cut, alter or check everything
 * in memory, and save only when no problem was found. Reports of success are printed after the
 * save, so they describe what is on disk. No state is kept between commands; each loads the files
 * afresh.
 */
#include "tagsmith/book/actions.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "store/datafiles.hpp"
#include "store/replace_file.hpp"
#include "tagsmith/book/book_files.hpp"
#include "tagsmith/book/cp437_text.hpp"
#include "tagsmith/book/csv.hpp"
#include "tagsmith/book/import_rows.hpp"

namespace tagsmith::book {
namespace {

constexpr std::size_t kProblemsShown = 20;

std::string entries_range(std::size_t first, std::size_t last) {
  if (first == last) return "entry " + std::to_string(first);
  return "entries " + std::to_string(first) + " to " + std::to_string(last);
}

std::string addresses(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " address" : " addresses");
}

// Lists the problems up to the limit and then counts the rest: 25 problems give 20 lines and "and
// 5 more".
void tell_problems(const Streams& io, const std::string& what,
                   const std::vector<std::string>& problems) {
  io.err << "tagsmith: " << what << "\n";
  for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
    io.err << "  " << problems[i] << "\n";
  }
  if (problems.size() > kProblemsShown) {
    io.err << "  and " << problems.size() - kProblemsShown << " more\n";
  }
}

// A table we cannot hold whole is never rewritten shorter.
bool refuse_cut(const AddressFile& file, const Streams& io) {
  if (!file.cut) return false;
  io.err << "tagsmith: " << kAddressFile << " holds more than " << kMaxRecords
         << " addresses; it is left as it is\n";
  return true;
}

// Tells what the save did; true when everything asked for is on disk.
bool saved(const SaveOutcome& outcome, const Streams& io, const char* otherwise) {
  // Notes are told before the result is looked at, so they appear after a successful save as well
  // as a failed one.
  for (const auto& note : outcome.notes) io.err << "tagsmith: note: " << note << "\n";
  if (!outcome.problem) return true;
  // `otherwise` is the caller's ending to the sentence, such as "; nothing was changed".
  io.err << "tagsmith: " << *outcome.problem << otherwise << "\n";
  return false;
}

// The reason a stream gave up, where the system said one.
std::string why_not() { return errno != 0 ? std::string(": ") + std::strerror(errno) : ""; }

// Gives back the reason for a failure, or nothing once `bytes` holds the input.
std::optional<std::string> read_input(const std::string& file, std::string& bytes) {
  if (file == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return std::nullopt;
  }
  // Cleared first because why_not() reads errno: a value left by an earlier call would otherwise
  // be told as the reason for this failure.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read " + file + why_not();
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return "cannot read " + file + why_not();
  return std::nullopt;
}

}  // namespace

int list_entries(bool csv, const Streams& io) {
  const AddressFile file = load_addresses();
  // The header row comes out even for an empty list, while the sentence about no addresses is left
  // out, so the output stays valid CSV.
  if (csv) io.out << csv_row({"entry", "line1", "line2", "line3", "line4", "line5"});
  if (file.entries.empty() && !csv) io.out << kAddressFile << " holds no addresses.\n";
  for (std::size_t i = 0; i < file.entries.size(); ++i) {
    const form& record = file.entries[i];
    if (csv) {
      CsvRow row{std::to_string(i + 1)};
      // CSV is always asked for as UTF-8, whatever the terminal shows; the plain listing follows
      // io.utf8.
      for (int k = 1; k <= 5; ++k) row.push_back(display_text(line_text(field(record, k)), true));
      io.out << csv_row(row);
      continue;
    }
    std::string number = std::to_string(i + 1) + "  ";
    if (i + 1 < 10) number.insert(0, " ");
    for (int k = 1; k <= 5; ++k) {
      io.out << (k == 1 ? number : std::string(4, ' '))
             << display_text(line_text(field(record, k)), io.utf8) << "\n";
    }
  }
  // A warning only: the entries that were loaded have been listed, and the status stays 0.
  if (file.cut) {
    io.err << "tagsmith: " << kAddressFile << " holds more than " << kMaxRecords
           << " addresses; only the first " << kMaxRecords << " are used\n";
  }
  return 0;
}

int export_entries(const std::optional<std::string>& file, const Streams& io) {
  const AddressFile book = load_addresses();
  // The whole CSV is built in memory before anything is written, so a bad line in the last entry
  // cannot leave a partial export behind.
  std::string csv = csv_row({kColumnNames.begin(), kColumnNames.end()});
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < book.entries.size(); ++i) {
    CsvRow row;
    for (int k = 1; k <= 5; ++k) {
      const std::string where = "entry " + std::to_string(i + 1) + ", line " + std::to_string(k);
      const std::string stored = field(book.entries[i], k);
      // A stored line keeps its newline, so one without it was not read to its end. Exporting it
      // would pass off a fragment as the whole line.
      if (stored.empty() || stored.back() != '\n') {
        problems.push_back(where + ": the line runs on into the next (a line of " + kAddressFile +
                           " is longer than 40 characters)");
        // Leaves this row short of a column, which does no harm: any problem stops the export
        // below. Going on lets one run report every bad line.
        continue;
      }
      const LineText text = utf8_from_line(line_text(stored.c_str()));
      if (text.problem) {
        problems.push_back(where + ": the line " + *text.problem);
        continue;
      }
      row.push_back(text.bytes);
    }
    csv += csv_row(row);
  }
  if (!problems.empty()) {
    tell_problems(io, "nothing exported; mend these lines first (tagsmith edit):", problems);
    return 1;
  }
  if (!file) {
    io.out << csv;
    return io.out.good() ? 0 : 1;
  }
  // An existing file is touched only here, after every line has converted.
  if (const auto reason = replace_file(*file, csv)) {
    io.err << "tagsmith: " << *file << " was not written: " << *reason << "\n";
    return 1;
  }
  io.out << "Exported " << addresses(book.entries.size()) << " to " << *file << ".\n";
  return 0;
}

int import_entries(const std::string& file, bool replace, const Streams& io) {
  std::string bytes;
  if (const auto problem = read_input(file, bytes)) {
    io.err << "tagsmith: " << *problem << "\n";
    return 1;
  }
  AddressFile book = load_addresses();
  // The store never writes such a file shorter, a replacement included.
  if (refuse_cut(book, io)) return 1;
  // A replacement may fill the whole table, an addition only what is left. If the table took 100
  // and 97 were in use, that would be 100 against 3.
  const std::size_t room = replace ? kMaxRecords : kMaxRecords - book.entries.size();
  const CheckedRows rows = check_rows(bytes, room);
  // All or nothing: one bad row keeps the good ones out too, so the user can mend the file and
  // import it again without making duplicates.
  if (!rows.problems.empty()) {
    tell_problems(io, file + ": nothing imported; " + kAddressFile + " is unchanged.",
                  rows.problems);
    return 1;
  }
  if (rows.records.empty()) {
    io.err << "tagsmith: " << file << " holds no addresses; " << kAddressFile << " is unchanged\n";
    // Adding nothing counts as done, but replacing the list with nothing is refused, so an empty
    // file cannot wipe the address book.
    return replace ? 1 : 0;
  }
  const SaveOutcome outcome =
      replace ? replace_addresses(book, rows.records) : append_addresses(book, rows.records);
  // Only a replacement adds that nothing was changed; a failed addition tells the problem alone.
  if (!saved(outcome, io, replace ? "; nothing was changed" : "")) return 1;
  // outcome.count is the number of the last entry after the save. Three records added to nine give
  // 12 - 3 + 1 = 10, told as entries 10 to 12; a replacement by three gives 1 to 3.
  const std::size_t first = outcome.count - rows.records.size() + 1;
  io.out << (replace ? "Replaced the address list with " : "Imported ")
         << addresses(rows.records.size()) << " as " << entries_range(first, outcome.count)
         << ".\n";
  return 0;
}

int show_header(const Streams& io) {
  // The warning goes to `err` and the header is shown all the same, with status 0.
  if (const auto warning = missing_header()) io.err << "tagsmith: warning: " << *warning << "\n";
  const form header = load_header();
  for (int k = 1; k <= 5; ++k) {
    io.out << "line " << k << ": " << display_text(line_text(field(header, k)), io.utf8) << "\n";
  }
  return 0;
}

int set_header(const std::array<std::string, 5>& lines, const Streams& io) {
  const CheckedRows checked = check_lines(lines);
  if (!checked.problems.empty()) {
    tell_problems(io, std::string("the FROM header is unchanged:"), checked.problems);
    return 1;
  }
  // front() needs at least one record, so it may be reached only after the check for problems
  // above.
  if (const auto problem = save_header(checked.records.front())) {
    io.err << "tagsmith: " << *problem << "; the FROM header is unchanged\n";
    return 1;
  }
  io.out << "The FROM header is replaced.\n";
  return 0;
}

int edit_line(int n, int k, const std::string& text, const Streams& io) {
  AddressFile book = load_addresses();
  if (refuse_cut(book, io)) return 1;
  // Changes only the copy in memory; if the save below fails, that copy is simply dropped.
  if (const auto problem = edit_entry(book.entries, n, k, text)) {
    io.err << "tagsmith: " << *problem << "; nothing was changed\n";
    return 1;
  }
  if (!saved(replace_addresses(book, book.entries), io, "; nothing was changed")) return 1;
  // Shows the line as the record now holds it, not the argument as typed. Entry numbers start at
  // 1, so entry 3 is index 2, and edit_entry() has accepted `n` by this point.
  io.out << "Entry " << n << ", line " << k << " is now: "
         << display_text(line_text(field(book.entries[static_cast<std::size_t>(n) - 1], k)),
                         io.utf8)
         << "\n";
  return 0;
}

int delete_numbers(const std::vector<int>& numbers, const Streams& io) {
  AddressFile book = load_addresses();
  if (refuse_cut(book, io)) return 1;
  // `told` serves both ways: the reason when nothing was deleted, or the report. The report is
  // held back until the save has succeeded, since until then the entries are gone only from
  // memory.
  const Deletion deletion = delete_entries(book.entries, numbers, io.utf8);
  if (!deletion.done) {
    io.err << "tagsmith: " << deletion.told << "; nothing was deleted\n";
    return 1;
  }
  if (!saved(replace_addresses(book, book.entries), io, "; nothing was deleted")) return 1;
  io.out << deletion.told;
  return 0;
}

}  // namespace tagsmith::book
