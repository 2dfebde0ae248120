/*
 * Carries out the address book commands: list, export, import, edit, delete, and show or replace
 * the FROM header. A command that changes the table loads it as an AddressFile, refuses one that
 * was cut, works out the whole result in memory, and hands it to the store in a single save. Edit
 * and delete also keep a copy of the entries as read, so that a save refused because the file
 * changed meanwhile can be explained in terms of who held each number. The data itself goes to
 * io.out, while notes and refusals go to io.err, so a CSV on standard output stays clean.
 */
#include "book/actions.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "book/book_files.hpp"
#include "book/cp437_text.hpp"
#include "book/csv.hpp"
#include "book/import_rows.hpp"
#include "store/datafiles.hpp"
#include "store/replace_file.hpp"
#include "text/plural.hpp"

namespace tagsmith::book {
namespace {

// Limits the lines printed, not the count told: what is left out is summed up in one closing line.
constexpr std::size_t kProblemsShown = 20;
// Far beyond any address book: 40 records take 8 KB.
constexpr std::size_t kMegabyte = std::size_t{1024} * 1024;
// The export is built in memory and measured after each row, so the text can pass this limit by
// one row before reading stops.
constexpr std::size_t kLargestExport = 128 * kMegabyte;

// Both ends are 1-based and included: (3, 3) gives "entry 3", (3, 5) gives "entries 3 to 5".
std::string entries_range(std::size_t first, std::size_t last) {
  if (first == last) return "entry " + std::to_string(first);
  return "entries " + std::to_string(first) + " to " + std::to_string(last);
}

// `more` counts problems the caller met but did not keep as text. With 25 problems kept and 10
// more, 20 lines are printed and then "and 15 more". The comparison before the subtraction keeps
// the unsigned count from wrapping.
void tell_problems(const Streams& io, const std::string& what,
                   const std::vector<std::string>& problems, std::size_t more = 0) {
  io.err << "tagsmith: " << what << "\n";
  for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
    io.err << "  " << problems[i] << "\n";
  }
  const std::size_t total = problems.size() + more;
  if (total > kProblemsShown) io.err << "  and " << total - kProblemsShown << " more\n";
}

void tell_notes(const std::vector<std::string>& notes, const Streams& io) {
  for (const auto& note : notes) io.err << "tagsmith: note: " << note << "\n";
}

// add.dta loaded, and what was found beside it told.
AddressFile load_book(const Streams& io) {
  AddressFile file = load_addresses();
  tell_notes(file.notes, io);
  return file;
}

void tell_beyond_table(const Streams& io, std::size_t count) {
  io.err << "tagsmith: note: " << kAddressFile << " holds " << count
         << " addresses, all exported; the label programs use the first " << kMaxRecords << "\n";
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
  // Notes are told before the problem is looked at, so they appear for a failed save too.
  // `otherwise` is joined straight to the problem's text and must bring its own "; ".
  for (const auto& note : outcome.notes) io.err << "tagsmith: note: " << note << "\n";
  if (!outcome.problem) return true;
  io.err << "tagsmith: " << *outcome.problem << otherwise << "\n";
  return false;
}

// The most CSV a room of addresses can come in: every row at its longest.
std::size_t most_bytes(std::size_t room) { return (room + 2) * kMaxRowBytes; }

// What a number meant when add.dta was read, and what it means now that
// another program has changed the file: running the same command again
// would act on whoever holds the number now.
std::string changed_since(const Entries& read, const std::vector<int>& numbers, bool utf8) {
  // Reads the table afresh to compare it with `read`, which must be the copy taken before the edit
  // or deletion. Each number must lie within `read`, as read[i] is not checked, while the table as
  // it is now may have become shorter and is checked. For entry 3 the text runs like "entry 3 was
  // A; add.dta changed since; it now holds B at 3".
  const AddressFile now = load_addresses();
  std::string was;
  std::string holds;
  for (const int n : numbers) {
    const auto i = static_cast<std::size_t>(n) - 1;
    const std::string number = std::to_string(n);
    was += (was.empty() ? "entry " : ", entry ") + number + " was " +
           display_text(line_text(read[i].line1), utf8);
    holds += holds.empty() ? "" : " and ";
    holds += i < now.entries.size()
                 ? display_text(line_text(now.entries[i].line1), utf8) + " at " + number
                 : "no entry " + number;
  }
  return was + "; " + kAddressFile + " changed since; it now holds " + holds +
         " (--if-line1 names the address meant)";
}

}  // namespace

// With no entries, the CSV form still gives its heading row, and the plain form says so in a
// sentence. A cut table is listed as far as it was loaded, with a warning and status 0.
int list_entries(bool csv, const Streams& io) {
  const AddressFile file = load_book(io);
  if (csv) io.out << csv_row({"entry", "line1", "line2", "line3", "line4", "line5", "if-entry"});
  if (file.entries.empty() && !csv) io.out << kAddressFile << " holds no addresses.\n";
  for (std::size_t i = 0; i < file.entries.size(); ++i) {
    const AddressRecord& record = file.entries[i];
    if (csv) {
      CsvRow row{std::to_string(i + 1)};
      // The CSV is UTF-8 whatever the terminal can show, so io.utf8 is not consulted here.
      for (int k = 1; k <= 5; ++k) row.push_back(display_text(line_text(field(record, k)), true));
      row.push_back(entry_guard(file.entries, i));
      io.out << csv_row(row);
      continue;
    }
    std::string number = std::to_string(i + 1) + "  ";
    if (i + 1 < 10) number.insert(0, " ");
    for (int k = 1; k <= 5; ++k) {
      std::string text = display_text(line_text(field(record, k)), io.utf8);
      if (k == 1) {
        // The guard in a column of its own, after the longest line.
        const auto width = static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        // The width counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a
        // two-byte letter takes one column. Capping it at kMaxLineText keeps the unsigned
        // subtraction from wrapping and leaves at least two spaces before the guard.
        text += std::string(kMaxLineText + 2 - std::min(width, kMaxLineText), ' ') + "--if-entry " +
                entry_guard(file.entries, i);
      }
      io.out << (k == 1 ? number : std::string(4, ' ')) << text << "\n";
    }
  }
  if (file.cut) {
    io.err << "tagsmith: " << kAddressFile << " holds more than " << kMaxRecords
           << " addresses; only the first " << kMaxRecords << " are used\n";
  }
  return 0;
}

// Nothing is written until the last record has been read and found good, so a refusal leaves no
// partial export behind.
int export_entries(const std::optional<std::string>& file, const Streams& io,
                   bool escape_formulas) {
  std::size_t exported = 0;
  const bool to_out = !file || *file == "-";
  if (!to_out) {
    // Checked before anything is read: an export written over a data file would destroy what it
    // was made from.
    if (const auto allowed = check_not_data_file(*file); !allowed) {
      io.err << "tagsmith: " << allowed.error().message << "; nothing was exported\n";
      return 1;
    }
  }
  load_book(io);  // a FIFO or folder is refused, what lies beside it told
  std::string csv = csv_row({kColumnNames.begin(), kColumnNames.end()});
  std::vector<std::string> problems;
  bool too_large = false;
  // Every record of the file, also past the 40 the label programs use:
  // an export drops nothing.
  const Result<std::size_t> read = each_address([&](const AddressRecord& record) {
    const std::size_t n = ++exported;
    CsvRow row;
    for (int k = 1; k <= 5; ++k) {
      const std::string where = "entry " + std::to_string(n) + ", line " + std::to_string(k);
      const std::string stored = field(record, k);
      if (stored.empty() || stored.back() != '\n') {
        problems.push_back(where + ": the line runs on into the next (a line of " + kAddressFile +
                           " is longer than 40 characters)");
        // The row is now a cell short, which does no harm: a single problem is enough to keep
        // `csv` from being written. Going on lets one run report the faults of all the lines read.
        continue;
      }
      const LineText text = utf8_from_line(line_text(stored.c_str()));
      if (text.problem) {
        problems.push_back(where + ": the line " + *text.problem);
        continue;
      }
      row.push_back(escape_formulas ? escape_cell(text.bytes) : text.bytes);
    }
    csv += csv_row(row);
    too_large = csv.size() > kLargestExport;
    // Returning false ends the reading, which bounds the memory used.
    return !too_large;
  });
  if (!read) {
    io.err << "tagsmith: " << kAddressFile << " was not read: " << read.error().message
           << "; nothing was exported\n";
    return 1;
  }
  const std::size_t count = *read;
  // Tested before the problems, since reading stopped early and their list would cover just part
  // of the file.
  if (too_large) {
    io.err << "tagsmith: nothing exported: " << kAddressFile << " holds more than "
           << kLargestExport / kMegabyte << " MB of addresses (" << count
           << " read so far); no address book is that large\n";
    return 1;
  }
  if (!problems.empty()) {
    tell_problems(io, "nothing exported; mend these lines first (tagsmith edit):", problems);
    return 1;
  }
  // With standard output as the target there is no closing sentence, as it would end up in the
  // CSV. The status comes from the stream, so a write it has seen fail gives 1.
  if (to_out) {
    io.out << csv;
    if (count > kMaxRecords) tell_beyond_table(io, count);
    return io.out.good() ? 0 : 1;
  }
  if (const auto written = replace_file(*file, csv); !written) {
    io.err << "tagsmith: " << *file << " was not written: " << written.error().message << "\n";
    return 1;
  }
  if (count > kMaxRecords) tell_beyond_table(io, count);
  io.out << "Exported " << text::count_of(count, "address", "addresses") << " to " << *file
         << ".\n";
  return 0;
}

// The rows are checked as a whole before the store is touched: one bad row means none is imported.
int import_entries(const std::string& file, bool replace, const Streams& io,
                   const CsvInput& input) {
  TextInput text(file, input.encoding);
  if (text.problem()) {
    io.err << "tagsmith: " << *text.problem() << "\n";
    return 1;
  }
  AddressFile book = load_book(io);
  // The store never writes such a file shorter, a replacement included.
  if (refuse_cut(book, io)) return 1;
  // With 38 of 40 places taken, an import that adds has room for 2, and one that replaces has room
  // for 40. The subtraction is unsigned and relies on book.entries never being longer than
  // kMaxRecords.
  const std::size_t room = replace ? kMaxRecords : kMaxRecords - book.entries.size();
  // A size is known for a file but not for a pipe. Where it is known, an input too large for the
  // room is refused without reading its rows.
  if (text.size() && *text.size() > most_bytes(room)) {
    io.err << "tagsmith: " << file << " is " << *text.size() << " bytes, more than "
           << text::count_of(room, "address", "addresses") << " can take (" << most_bytes(room)
           << " bytes at most); nothing imported; " << kAddressFile << " is unchanged\n";
    return 1;
  }
  // A file ends; a pipe may not (yes | tagsmith import -): its reading
  // stops once the rows are past the room.
  const bool ends = text.size().has_value();
  const CheckedRows rows = check_rows(
      [&text](char* out, std::size_t n) { return text.read(out, n); }, input.settings, room, ends);
  // Asked a second time because a read can fail while check_rows is pulling text. The rows would
  // then look like those of a shorter file, so this comes before any use of them.
  if (text.problem()) {
    io.err << "tagsmith: " << *text.problem() << "; nothing imported; " << kAddressFile
           << " is unchanged\n";
    return 1;
  }
  if (!rows.problems.empty()) {
    tell_problems(io, file + ": nothing imported; " + kAddressFile + " is unchanged.",
                  rows.problems, rows.more_problems);
    return 1;
  }
  // Told once the rows have been accepted, so a refused import does not mix these notes with its
  // problems.
  for (const std::string& line : rows.replaced) {
    io.err << "tagsmith: note: " << file << ", " << line << "\n";
  }
  if (rows.more_replaced > 0) {
    io.err << "tagsmith: note: and " << rows.more_replaced << " more lines transliterated\n";
  }
  // Replacing with nothing counts as a failure and adding nothing as success. Neither saves, so an
  // empty file cannot wipe the list.
  if (rows.records.empty()) {
    io.err << "tagsmith: " << file << " holds no addresses; " << kAddressFile << " is unchanged\n";
    return replace ? 1 : 0;
  }
  const SaveOutcome outcome =
      replace ? replace_addresses(book, rows.records) : append_addresses(book, rows.records);
  if (!saved(outcome, io, replace ? "; nothing was changed" : "")) return 1;
  // outcome.count is the size of the list after the save. Adding 3 to 5 gives 8, so the first new
  // entry is 8 - 3 + 1 = 6; a replacement by 3 starts at 1.
  const std::size_t first = outcome.count - rows.records.size() + 1;
  io.out << (replace ? "Replaced the address list with " : "Imported ")
         << text::count_of(rows.records.size(), "address", "addresses") << " as "
         << entries_range(first, outcome.count) << ".\n";
  return 0;
}

// A missing header is a warning, not a failure: the lines load_header gives are still shown and
// the status is 0.
int show_header(const Streams& io) {
  if (const auto warning = missing_header()) io.err << "tagsmith: warning: " << *warning << "\n";
  std::vector<std::string> notes;
  const AddressRecord header = load_header(notes);
  tell_notes(notes, io);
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
  // front() relies on check_lines giving a record whenever it reports no problem. The local
  // `saved` hides the function of that name.
  if (const auto saved = save_header(checked.records.front()); !saved) {
    io.err << "tagsmith: " << saved.error().message << "; the FROM header is unchanged\n";
    return 1;
  }
  io.out << "The FROM header is replaced.\n";
  return 0;
}

int edit_line(int n, int k, const std::string& text, const Streams& io,
              const std::vector<std::string>& if_line1, const std::vector<std::string>& if_entry) {
  AddressFile book = load_book(io);
  return edit_read(book, n, k, text, io, if_line1, if_entry);
}

// `n` and `k` count from 1. `book` is changed in place before the save, so after a failed save it
// no longer matches the disk and has to be loaded again before further use.
int edit_read(AddressFile& book, int n, int k, const std::string& text, const Streams& io,
              const std::vector<std::string>& if_line1, const std::vector<std::string>& if_entry) {
  if (refuse_cut(book, io)) return 1;
  // Copied before edit_entry changes the entries; changed_since needs the old first line.
  const Entries read = book.entries;
  // The first failure is kept and skips the steps after it. The edit comes last, so a guard that
  // does not match leaves the entries untouched.
  auto edited = check_first_lines(book.entries, {n}, if_line1, io.utf8);
  if (edited) edited = check_guards(book.entries, {n}, if_entry, io.utf8);
  if (edited) edited = edit_entry(book.entries, n, k, text);
  if (!edited) {
    io.err << "tagsmith: " << edited.error().message << "; nothing was changed\n";
    return 1;
  }
  const SaveOutcome outcome = replace_addresses(book, book.entries);
  // Handled ahead of saved() so the user learns who holds the number now instead of getting the
  // general message.
  if (outcome.changed_meanwhile) {
    io.err << "tagsmith: " << changed_since(read, {n}, io.utf8) << "; nothing was changed\n";
    return 1;
  }
  if (!saved(outcome, io, "; nothing was changed")) return 1;
  // Shows the line from the record, not the argument, so the user sees the text as it was stored.
  io.out << "Entry " << n << ", line " << k << " is now: "
         << display_text(line_text(field(book.entries[static_cast<std::size_t>(n) - 1], k)),
                         io.utf8)
         << "\n";
  return 0;
}

int delete_numbers(const std::vector<int>& numbers, const Streams& io,
                   const std::vector<std::string>& if_line1,
                   const std::vector<std::string>& if_entry) {
  AddressFile book = load_book(io);
  return delete_read(book, numbers, io, if_line1, if_entry);
}

// The numbers mean positions in the table as loaded. As in edit_read, `book` is altered before the
// save and is out of step with the disk if that fails.
int delete_read(AddressFile& book, const std::vector<int>& numbers, const Streams& io,
                const std::vector<std::string>& if_line1,
                const std::vector<std::string>& if_entry) {
  if (refuse_cut(book, io)) return 1;
  const Entries read = book.entries;
  Deletion deletion;
  auto named = check_first_lines(book.entries, numbers, if_line1, io.utf8);
  if (named) named = check_guards(book.entries, numbers, if_entry, io.utf8);
  if (!named) {
    // Leaves `done` unset, so a failed guard takes the same way out as a deletion refused by
    // delete_entries.
    deletion.told = named.error().message;
  } else {
    deletion = delete_entries(book.entries, numbers, io.utf8);
  }
  if (!deletion.done) {
    io.err << "tagsmith: " << deletion.told << "; nothing was deleted\n";
    return 1;
  }
  const SaveOutcome outcome = replace_addresses(book, book.entries);
  if (outcome.changed_meanwhile) {
    // Uses `read` because the deleted entries are already gone from book.entries and the rest have
    // moved up.
    io.err << "tagsmith: " << changed_since(read, numbers, io.utf8) << "; nothing was deleted\n";
    return 1;
  }
  if (!saved(outcome, io, "; nothing was deleted")) return 1;
  // Held back until the save has succeeded. No newline is added here, so the report must carry its
  // own.
  io.out << deletion.told;
  return 0;
}

}  // namespace tagsmith::book
