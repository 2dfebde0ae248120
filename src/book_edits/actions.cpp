/*
 * Carries out the address-book commands: list, export, import, edit, delete, and showing or
 * replacing the FROM header. Each has a function that returns a Result<Report> and one of the same
 * name that takes Streams and returns an exit code through tell. The work is in the ..._steps and
 * ..._told functions, which guarded runs with a Report: `out` collects the result, `told` the
 * notes and warnings, and report.refused ends a command with a reason. The commands that change
 * add.dta load it or are handed it, refuse one that is cut, check what was asked for, and only
 * then save.
 */
#include "book_edits/actions.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "book_edits/book_files.hpp"
#include "book_edits/import_rows.hpp"
#include "csv/csv.hpp"
#include "store/datafiles.hpp"
#include "store/replace_file.hpp"
#include "text/plural.hpp"
#include "unicode/cp437_text.hpp"

namespace tagsmith::book {
namespace {

constexpr std::size_t kProblemsShown = 20;
// Far beyond any address book: 40 records take 8 KB.
constexpr std::size_t kMegabyte = std::size_t{1024} * 1024;
// An export is built in memory as one string, so a runaway file has to stop somewhere: 128 MB is
// 134,217,728 bytes.
constexpr std::size_t kLargestExport = 128 * kMegabyte;

std::string entries_range(std::size_t first, std::size_t last) {
  if (first == last) return "entry " + std::to_string(first);
  return "entries " + std::to_string(first) + " to " + std::to_string(last);
}

// The problems under a refusal, the first 20 of them.
std::vector<std::string> shown_problems(const std::vector<std::string>& problems,
                                        std::size_t more = 0) {
  // `more` is what the caller counted without keeping the words: 20 problems with `more` 5 make
  // 25, so 20 are shown and then "and 5 more". At exactly 20 no such line is added.
  std::vector<std::string> shown(
      problems.begin(),
      problems.begin() + static_cast<std::ptrdiff_t>(std::min(problems.size(), kProblemsShown)));
  const std::size_t total = problems.size() + more;
  if (total > kProblemsShown)
    shown.push_back("and " + std::to_string(total - kProblemsShown) + " more");
  return shown;
}

void tell_notes(const std::vector<std::string>& notes, Report& report) {
  // Notes go to `told`, which tell prints on the error stream, so they never mix with a list or a
  // CSV on the output.
  for (const auto& note : notes) report.told.push_back("note: " + note);
}

// add.dta loaded, and what was found beside it told.
AddressFile load_book(Report& report) {
  AddressFile file = load_addresses();
  tell_notes(file.notes, report);
  return file;
}

void tell_beyond_table(Report& report, std::size_t count) {
  // The words claim that all were exported, so this is called only once the CSV is handed over or
  // written.
  report.told.push_back("note: " + std::string(kAddressFile) + " holds " + std::to_string(count) +
                        " addresses, all exported; the label programs use the first " +
                        std::to_string(kMaxRecords));
}

// A table we cannot hold whole is never rewritten shorter.
std::optional<tl::unexpected<Error>> refuse_cut(const AddressFile& file, Report& report) {
  // Nothing returned means go on; otherwise the caller returns the refusal as its own result.
  if (!file.cut) return std::nullopt;
  return report.refused(std::string(kAddressFile) + " holds more than " +
                        std::to_string(kMaxRecords) + " addresses; it is left as it is");
}

// Tells what the save did; the refusal when not everything asked for is on disk.
std::optional<tl::unexpected<Error>> not_saved(const SaveOutcome& outcome, Report& report,
                                               const char* otherwise) {
  // The notes are told whether or not the save had a problem. `otherwise` is added straight to the
  // problem, so it brings its own "; ".
  tell_notes(outcome.notes, report);
  if (!outcome.problem) return std::nullopt;
  return report.refused(*outcome.problem + otherwise);
}

// The most CSV a room of addresses can come in: every row at its longest.
std::size_t most_bytes(std::size_t room) { return (room + 2) * kMaxRowBytes; }

// What a number meant when add.dta was read, and what it means now that
// another program has changed the file: running the same command again
// would act on whoever holds the number now.
std::string changed_since(const Entries& read, const std::vector<int>& numbers, bool utf8) {
  // `read` has to be the copy taken before the edit, as the book in memory is already altered. Its
  // index is not checked: both callers get here only after edit_entry or delete_entries took the
  // numbers.
  const AddressFile now = load_addresses();
  std::string was;
  std::string holds;
  for (const int n : numbers) {
    const auto i = static_cast<std::size_t>(n) - 1;
    const std::string number = std::to_string(n);
    was += (was.empty() ? "entry " : ", entry ") + number + " was " +
           display_text(line_text(read[i].line1), utf8);
    holds += holds.empty() ? "" : " and ";
    // The file may be shorter now, so this side is checked. For numbers 2 and 3 the end can read:
    // it now holds B at 2 and no entry 3.
    holds += i < now.entries.size()
                 ? display_text(line_text(now.entries[i].line1), utf8) + " at " + number
                 : "no entry " + number;
  }
  return was + "; " + kAddressFile + " changed since; it now holds " + holds +
         " (--if-line1 names the address meant)";
}

Result<Report> list_steps(Report& report, bool csv, bool utf8) {
  const AddressFile file = load_book(report);
  std::string& out = report.out;
  if (csv) out += csv_row({"entry", "line1", "line2", "line3", "line4", "line5", "if-entry"});
  if (file.entries.empty() && !csv) out += std::string(kAddressFile) + " holds no addresses.\n";
  for (std::size_t i = 0; i < file.entries.size(); ++i) {
    const AddressRecord& record = file.entries[i];
    if (csv) {
      CsvRow row{std::to_string(i + 1)};
      // CSV is UTF-8 whatever the console shows, so `utf8` is not asked here.
      for (int k = 1; k <= 5; ++k) row.push_back(display_text(line_text(field(record, k)), true));
      row.push_back(entry_guard(file.entries, i));
      out += csv_row(row);
      continue;
    }
    std::string number = std::to_string(i + 1) + "  ";
    // Numbers are two wide, with two blanks after them: the same four columns the other lines are
    // indented by.
    if (i + 1 < 10) number.insert(0, " ");
    for (int k = 1; k <= 5; ++k) {
      std::string text = display_text(line_text(field(record, k)), utf8);
      if (k == 1) {
        // The guard in a column of its own, after the longest line.
        const auto width = static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        // `width` counts characters by leaving out UTF-8 continuation bytes (10xxxxxx). A line of
        // 10 gets kMaxLineText - 8 blanks, a full one 2; the std::min keeps the unsigned
        // subtraction from wrapping, whatever the width.
        text += std::string(kMaxLineText + 2 - std::min(width, kMaxLineText), ' ') + "--if-entry " +
                entry_guard(file.entries, i);
      }
      out += (k == 1 ? number : std::string(4, ' ')) + text + "\n";
    }
  }
  // Still a success: the entries that were loaded are listed, and the note says that there are
  // more.
  if (file.cut) {
    report.told.push_back(std::string(kAddressFile) + " holds more than " +
                          std::to_string(kMaxRecords) + " addresses; only the first " +
                          std::to_string(kMaxRecords) + " are used");
  }
  return report;
}

Result<Report> export_steps(Report& report, const std::optional<std::string>& file,
                            bool escape_formulas) {
  std::size_t exported = 0;
  // No name and "-" both mean the output stream.
  const bool to_out = !file || *file == "-";
  if (!to_out) {
    // The target is checked before add.dta is read, and nothing is written to it until the very
    // end.
    if (const auto allowed = check_not_data_file(*file); !allowed) {
      return report.refused(allowed.error().message + "; nothing was exported");
    }
  }
  load_book(report);  // a FIFO or folder is refused, what lies beside it told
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
        // The row is now a field short, which never shows: a problem refuses the export below
        // before `csv` is used.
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
    // Returning false ends the reading, so `csv` passes the limit by one row at most.
    too_large = csv.size() > kLargestExport;
    return !too_large;
  });
  if (!read) {
    return report.refused(std::string(kAddressFile) + " was not read: " + read.error().message +
                          "; nothing was exported");
  }
  const std::size_t count = *read;
  // Comes before the line problems, which are only part of the list when the reading stopped
  // early.
  if (too_large) {
    return report.refused("nothing exported: " + std::string(kAddressFile) + " holds more than " +
                          std::to_string(kLargestExport / kMegabyte) + " MB of addresses (" +
                          std::to_string(count) + " read so far); no address book is that large");
  }
  if (!problems.empty()) {
    return report.refused("nothing exported; mend these lines first (tagsmith edit):",
                          shown_problems(problems));
  }
  if (to_out) {
    report.out = std::move(csv);
    if (count > kMaxRecords) tell_beyond_table(report, count);
    return report;
  }
  // The whole CSV is ready and checked by now, so an earlier refusal has not touched the file.
  if (const auto written = replace_file(*file, csv); !written) {
    return report.refused(*file + " was not written: " + written.error().message);
  }
  if (count > kMaxRecords) tell_beyond_table(report, count);
  report.out = "Exported " + text::count_of(count, "address", "addresses") + " to " + *file + ".\n";
  return report;
}

Result<Report> import_steps(Report& report, const std::string& file, bool replace,
                            const CsvInput& input) {
  TextInput text(file, input.encoding);
  if (text.problem()) return report.refused(*text.problem());
  AddressFile book = load_book(report);
  // The store never writes such a file shorter, a replacement included.
  if (auto cut = refuse_cut(book, report)) return *cut;
  // A replacement frees the whole table; an import after 38 addresses has room for 2 of the 40.
  // The subtraction is unsigned and relies on a loaded book holding kMaxRecords entries at most.
  const std::size_t room = replace ? kMaxRecords : kMaxRecords - book.entries.size();
  // Only an input with a known size can be refused unread. The limit is two rows above the room,
  // which leaves space for the header row: room for 3 allows 5 * kMaxRowBytes.
  if (text.size() && *text.size() > most_bytes(room)) {
    return report.refused(file + " is " + std::to_string(*text.size()) + " bytes, more than " +
                          text::count_of(room, "address", "addresses") + " can take (" +
                          std::to_string(most_bytes(room)) + " bytes at most); nothing imported; " +
                          kAddressFile + " is unchanged");
  }
  // A file ends; a pipe may not (yes | tagsmith import -): its reading
  // stops once the rows are past the room.
  const bool ends = text.size().has_value();
  // check_rows pulls the text through this function piece by piece, so it can stop without having
  // read it all.
  const CheckedRows rows = check_rows(
      [&text](char* out, std::size_t n) { return text.read(out, n); }, input.settings, room, ends);
  // A failed read comes first: the rows then stem from a text that broke off, and their problems
  // could mislead.
  if (text.problem()) {
    return report.refused(*text.problem() + "; nothing imported; " + kAddressFile +
                          " is unchanged");
  }
  if (!rows.problems.empty()) {
    return report.refused(file + ": nothing imported; " + kAddressFile + " is unchanged.",
                          shown_problems(rows.problems, rows.more_problems));
  }
  for (const std::string& line : rows.replaced) {
    std::string note = "note: " + file + ", ";
    note += line;
    report.told.push_back(std::move(note));
  }
  if (rows.more_replaced > 0) {
    report.told.push_back("note: and " + std::to_string(rows.more_replaced) +
                          " more lines transliterated");
  }
  if (rows.records.empty()) {
    const std::string empty = file + " holds no addresses; " + kAddressFile + " is unchanged";
    // Replacing with nothing would empty the address list, so it is refused; adding nothing is a
    // success with a note.
    if (replace) return report.refused(empty);
    report.told.push_back(empty);
    return report;
  }
  const SaveOutcome outcome =
      replace ? replace_addresses(book, rows.records) : append_addresses(book, rows.records);
  // Only a replacement adds that nothing was changed; after an append the problem's own words
  // stand alone.
  if (auto failed = not_saved(outcome, report, replace ? "; nothing was changed" : "")) {
    return *failed;
  }
  // The new entries are the last ones: 5 addresses and 3 more give a count of 8, so the first is 8
  // - 3 + 1 = 6. After a replacement count and records agree and it is 1.
  const std::size_t first = outcome.count - rows.records.size() + 1;
  report.out = (replace ? "Replaced the address list with " : "Imported ") +
               text::count_of(rows.records.size(), "address", "addresses") + " as " +
               entries_range(first, outcome.count) + ".\n";
  return report;
}

Result<Report> show_header_steps(Report& report, bool utf8) {
  if (const auto warning = missing_header()) report.told.push_back("warning: " + *warning);
  std::vector<std::string> notes;
  const AddressRecord header = load_header(notes);
  tell_notes(notes, report);
  for (int k = 1; k <= 5; ++k) {
    report.out +=
        "line " + std::to_string(k) + ": " + display_text(line_text(field(header, k)), utf8) + "\n";
  }
  return report;
}

Result<Report> set_header_steps(Report& report, const std::array<std::string, 5>& lines) {
  const CheckedRows checked = check_lines(lines);
  if (!checked.problems.empty()) {
    return report.refused("the FROM header is unchanged:", shown_problems(checked.problems));
  }
  // front() needs a record to be there, which check_lines gives when it has no problems.
  if (const auto saved = save_header(checked.records.front()); !saved) {
    return report.refused(saved.error().message + "; the FROM header is unchanged");
  }
  report.out = "The FROM header is replaced.\n";
  return report;
}

// The common part of edit_line and edit_read; `n` and `k` count from 1. `book` is changed in
// place, so a caller that keeps it sees the edit.
Result<Report> edit_told(Report& report, AddressFile& book, int n, int k, const std::string& text,
                         bool utf8, const std::vector<std::string>& if_line1,
                         const std::vector<std::string>& if_entry) {
  if (auto cut = refuse_cut(book, report)) return *cut;
  // A copy, because edit_entry overwrites the text that changed_since has to quote.
  const Entries read = book.entries;
  // Each step runs only if the one before agreed, and the first refusal keeps its words. Both
  // guards come before the edit, as they would otherwise compare with the new text.
  auto edited = check_first_lines(book.entries, {n}, if_line1, utf8);
  if (edited) edited = check_guards(book.entries, {n}, if_entry, utf8);
  if (edited) edited = edit_entry(book.entries, n, k, text);
  if (!edited) return report.refused(edited.error().message + "; nothing was changed");
  const SaveOutcome outcome = replace_addresses(book, book.entries);
  // Tested before not_saved, so that a file changed by another program gets the fuller message,
  // with the old and new holders of the number.
  if (outcome.changed_meanwhile) {
    return report.refused(changed_since(read, {n}, utf8) + "; nothing was changed");
  }
  if (auto failed = not_saved(outcome, report, "; nothing was changed")) return *failed;
  // Quotes the line from the entry, not from `text`, so the user sees what was stored.
  report.out =
      "Entry " + std::to_string(n) + ", line " + std::to_string(k) + " is now: " +
      display_text(line_text(field(book.entries[static_cast<std::size_t>(n) - 1], k)), utf8) + "\n";
  return report;
}

Result<Report> delete_told(Report& report, AddressFile& book, const std::vector<int>& numbers,
                           bool utf8, const std::vector<std::string>& if_line1,
                           const std::vector<std::string>& if_entry) {
  if (auto cut = refuse_cut(book, report)) return *cut;
  const Entries read = book.entries;
  // The guards must see the list before the deletion, while each number still means the entry it
  // was given for.
  auto named = check_first_lines(book.entries, numbers, if_line1, utf8);
  if (named) named = check_guards(book.entries, numbers, if_entry, utf8);
  if (!named) return report.refused(named.error().message + "; nothing was deleted");
  // The words about the deletion are made now but reach `report.out` only after the save.
  const Result<std::string> told = delete_entries(book.entries, numbers, utf8);
  if (!told) return report.refused(told.error().message + "; nothing was deleted");
  const SaveOutcome outcome = replace_addresses(book, book.entries);
  if (outcome.changed_meanwhile) {
    return report.refused(changed_since(read, numbers, utf8) + "; nothing was deleted");
  }
  if (auto failed = not_saved(outcome, report, "; nothing was deleted")) return *failed;
  report.out = *told;
  return report;
}

// Reads the book afresh, and so tells the notes found on the way.
Result<Report> edit_line_steps(Report& report, int n, int k, const std::string& text, bool utf8,
                               const std::vector<std::string>& if_line1,
                               const std::vector<std::string>& if_entry) {
  AddressFile book = load_book(report);
  return edit_told(report, book, n, k, text, utf8, if_line1, if_entry);
}

// Uses the book the caller read earlier. A change to the file since then shows up as
// changed_meanwhile at the save.
Result<Report> edit_read_steps(Report& report, AddressFile& book, int n, int k,
                               const std::string& text, bool utf8,
                               const std::vector<std::string>& if_line1,
                               const std::vector<std::string>& if_entry) {
  return edit_told(report, book, n, k, text, utf8, if_line1, if_entry);
}

Result<Report> delete_steps(Report& report, const std::vector<int>& numbers, bool utf8,
                            const std::vector<std::string>& if_line1,
                            const std::vector<std::string>& if_entry) {
  AddressFile book = load_book(report);
  return delete_told(report, book, numbers, utf8, if_line1, if_entry);
}

Result<Report> delete_read_steps(Report& report, AddressFile& book, const std::vector<int>& numbers,
                                 bool utf8, const std::vector<std::string>& if_line1,
                                 const std::vector<std::string>& if_entry) {
  return delete_told(report, book, numbers, utf8, if_line1, if_entry);
}

}  // namespace

Result<Report> list_entries(bool csv, bool utf8) {
  return guarded([&](Report& report) { return list_steps(report, csv, utf8); });
}

Result<Report> export_entries(const std::optional<std::string>& file, bool escape_formulas) {
  return guarded([&](Report& report) { return export_steps(report, file, escape_formulas); });
}

Result<Report> import_entries(const std::string& file, bool replace, const CsvInput& input) {
  return guarded([&](Report& report) { return import_steps(report, file, replace, input); });
}

Result<Report> show_header(bool utf8) {
  return guarded([&](Report& report) { return show_header_steps(report, utf8); });
}

Result<Report> set_header(const std::array<std::string, 5>& lines) {
  return guarded([&](Report& report) { return set_header_steps(report, lines); });
}

Result<Report> edit_line(int n, int k, const std::string& text, bool utf8,
                         const std::vector<std::string>& if_line1,
                         const std::vector<std::string>& if_entry) {
  return guarded([&](Report& report) {
    return edit_line_steps(report, n, k, text, utf8, if_line1, if_entry);
  });
}

Result<Report> delete_numbers(const std::vector<int>& numbers, bool utf8,
                              const std::vector<std::string>& if_line1,
                              const std::vector<std::string>& if_entry) {
  return guarded(
      [&](Report& report) { return delete_steps(report, numbers, utf8, if_line1, if_entry); });
}

Result<Report> edit_read(AddressFile& book, int n, int k, const std::string& text, bool utf8,
                         const std::vector<std::string>& if_line1,
                         const std::vector<std::string>& if_entry) {
  return guarded([&](Report& report) {
    return edit_read_steps(report, book, n, k, text, utf8, if_line1, if_entry);
  });
}

Result<Report> delete_read(AddressFile& book, const std::vector<int>& numbers, bool utf8,
                           const std::vector<std::string>& if_line1,
                           const std::vector<std::string>& if_entry) {
  return guarded([&](Report& report) {
    return delete_read_steps(report, book, numbers, utf8, if_line1, if_entry);
  });
}

// Prints the result on the output, then the notes, then a refusal and its details, the last three
// on the error stream. Exit codes: 0 done, 1 refused or the output failed, 2 wrong use.
int tell(const Result<Report>& outcome, const Streams& io) {
  const auto& told = outcome ? outcome->told : outcome.error().told;
  if (outcome) io.out << outcome->out;
  for (const auto& line : told) io.err << "tagsmith: " << line << "\n";
  // A full disk or closed pipe behind the output must not pass for success.
  if (outcome) return io.out.good() ? 0 : 1;
  io.err << "tagsmith: " << outcome.error().message << "\n";
  for (const auto& line : outcome.error().details) io.err << "  " << line << "\n";
  return outcome.error().kind == Error::Kind::wrong_use ? 2 : 1;
}

// Picked over the version above by the type of the last argument: Streams here, bool there.
int list_entries(bool csv, const Streams& io) { return tell(list_entries(csv, io.utf8), io); }

// No utf8 is passed on: an exported CSV is UTF-8 in any case.
int export_entries(const std::optional<std::string>& file, const Streams& io,
                   bool escape_formulas) {
  return tell(export_entries(file, escape_formulas), io);
}

int import_entries(const std::string& file, bool replace, const Streams& io,
                   const CsvInput& input) {
  return tell(import_entries(file, replace, input), io);
}

int show_header(const Streams& io) { return tell(show_header(io.utf8), io); }

int set_header(const std::array<std::string, 5>& lines, const Streams& io) {
  return tell(set_header(lines), io);
}

int edit_line(int n, int k, const std::string& text, const Streams& io,
              const std::vector<std::string>& if_line1, const std::vector<std::string>& if_entry) {
  return tell(edit_line(n, k, text, io.utf8, if_line1, if_entry), io);
}

int delete_numbers(const std::vector<int>& numbers, const Streams& io,
                   const std::vector<std::string>& if_line1,
                   const std::vector<std::string>& if_entry) {
  return tell(delete_numbers(numbers, io.utf8, if_line1, if_entry), io);
}

int edit_read(AddressFile& book, int n, int k, const std::string& text, const Streams& io,
              const std::vector<std::string>& if_line1, const std::vector<std::string>& if_entry) {
  return tell(edit_read(book, n, k, text, io.utf8, if_line1, if_entry), io);
}

// `book` is passed on by reference, so the deletion shows in the caller's copy.
int delete_read(AddressFile& book, const std::vector<int>& numbers, const Streams& io,
                const std::vector<std::string>& if_line1,
                const std::vector<std::string>& if_entry) {
  return tell(delete_read(book, numbers, io.utf8, if_line1, if_entry), io);
}

}  // namespace tagsmith::book
