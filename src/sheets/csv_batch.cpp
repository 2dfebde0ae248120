/*
 * Turns the rows of a CSV input into labels in two passes that share the same conversion,
 * to_label. The checking pass reads everything, gathers problems and warnings, and prepares what
 * the second pass reads from: a spool when the path is "-", and a sort when a sort template is
 * set. The second pass hands labels one at a time to its caller, from the sort if there is one,
 * otherwise by reading and converting the rows anew. So check must have returned true before each
 * or each_copy is called.
 */
#include "sheets/csv_batch.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "book_edits/entries.hpp"
#include "book_edits/import_rows.hpp"
#include "render/fallback_fonts.hpp"
#include "text/utf8.hpp"
#include "unicode/cp437_text.hpp"
#include "unicode/sort_keys.hpp"
#include "unicode/text_input.hpp"
#include "unicode/unicode_text.hpp"

namespace tagsmith::sheets {
namespace {

// A pass over 2500 rows calls progress twice, at 1000 and at 2000.
constexpr std::size_t kProgressEvery = 1000;
// Skipped rows named in a message; the rest are counted.
constexpr std::size_t kSkippedNamed = 20;

// A label as it waits in the sort's files.
void put_text(std::string& out, const std::string& text) {
  // The length goes first, as four raw bytes, so the text itself may hold any byte, a newline
  // included.
  const auto n = static_cast<std::uint32_t>(text.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out += text;
}

// Reads one text written by put_text and moves `at` past it, so that calls in a row walk through
// the payload. Both bounds are tested before copying: with 10 bytes in all and `at` at 7, the
// length would end at 11 and the answer is false.
bool get_text(const std::string& in, std::size_t& at, std::string& text) {
  std::uint32_t n = 0;
  if (at + sizeof n > in.size()) return false;
  std::memcpy(&n, in.data() + at, sizeof n);
  at += sizeof n;
  if (at + n > in.size()) return false;
  text.assign(in, at, n);
  at += n;
  return true;
}

// The record goes in as raw bytes, so AddressRecord must stay trivially copyable. The order of the
// texts after it is the format: a member added here must be read at the same place in unpacked.
std::string packed(const CsvLabel& label) {
  std::string out(reinterpret_cast<const char*>(&label.record), sizeof label.record);
  for (const std::string& line : label.text) put_text(out, line);
  put_text(out, label.data);
  put_text(out, std::to_string(label.row));
  std::string origins;
  // One character for each origin, 3 becoming '3', so the string's length is the number of
  // origins, which unpacked compares.
  for (const int n : label.origins) origins += static_cast<char>('0' + n);
  put_text(out, origins);
  put_text(out, label.templated ? "1" : "0");
  put_text(out, std::to_string(label.fields.size()));
  for (const std::string& field : label.fields) put_text(out, field);
  return out;
}

// Reads the parts in the order packed wrote them. On false the label may be half filled and must
// not be used.
bool unpacked(const std::string& in, CsvLabel& label) {
  if (in.size() < sizeof label.record) return false;
  std::memcpy(&label.record, in.data(), sizeof label.record);
  std::size_t at = sizeof label.record;
  for (std::string& line : label.text) {
    if (!get_text(in, at, line)) return false;
  }
  std::string row, origins, templated, fields;
  if (!get_text(in, at, label.data) || !get_text(in, at, row) || !get_text(in, at, origins) ||
      !get_text(in, at, templated) || !get_text(in, at, fields) ||
      origins.size() != label.origins.size()) {
    return false;
  }
  label.row = std::stoi(row);
  for (std::size_t k = 0; k < origins.size(); ++k) label.origins[k] = origins[k] - '0';
  label.templated = templated == "1";
  // The count was written ahead of the fields; resizing also drops what a reused label held from
  // the row before.
  label.fields.resize(static_cast<std::size_t>(std::stoul(fields)));
  for (std::string& field : label.fields) {
    if (!get_text(in, at, field)) return false;
  }
  return true;
}

// A row whose address lines are all empty makes no label.
bool no_address(const book::Lines& lines) {
  // Only spaces count as empty: a line holding a tab is an address line.
  return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
  });
}

// The row's lines as the label takes them; false with problems when a line
// cannot be one.
bool to_label(const book::AddressRows& rows, const book::Lines& lines, LineKind kind,
              bool transliterate, CsvLabel& label, book::CheckedRows& told) {
  // Callers reuse one label for row after row, so what the last row left must be overwritten.
  // After false the label may be a mix of two rows; both callers then drop it.
  clear_record(label.record);
  label.row = rows.row();
  label.data = rows.data();
  label.fields = rows.fields();
  label.templated = rows.mapped();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    label.origins[k] = rows.template_line(static_cast<int>(k) + 1);
  }
  if (kind == LineKind::text) {
    // Any length and every line: the layout wraps or sets smaller.
    bool good = true;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // A bad line does not end the loop, so each bad line of the row is told in one run.
      if (const auto problem = book::drawn_line_problem(lines[k])) {
        told.add_problem(rows.where(static_cast<int>(k) + 1) + ": the " +
                         (rows.mapped() ? "line " : "field ") + *problem);
        good = false;
      }
      label.text[k] = lines[k];
      book::compose(label.text[k]);
    }
    return good;
  }
  const char* holder = kind == LineKind::code_page ? "the printer's label" : "the framed label";
  // Refused before the loop below, which reads kRecordLines lines and would pass over the rest in
  // silence.
  if (auto past = book::past_five_lines(rows, lines, holder)) {
    told.add_problem(std::move(*past) + "; draw it with --layout address or shipping on stock");
    return false;
  }
  bool good = true;
  for (std::size_t k = 0; k < book::kRecordLines; ++k) {
    const book::LineText text = kind == LineKind::unicode
                                    ? book::picture_line(lines[k])
                                    : book::line_from_cell(lines[k], transliterate);
    // Named only in a message: most lines need none.
    const auto where = [&] { return rows.where(static_cast<int>(k) + 1); };
    // A transliterated line is a warning, not a problem: `good` stays as it was. The first
    // kProblemsKept are kept as text and the others only counted, which bounds the memory used on
    // a long file.
    if (text.replaced) {
      if (told.replaced.size() < book::kProblemsKept) {
        told.replaced.push_back(where() + ": " + lines[k] + " \xE2\x86\x92 " +
                                book::display_text(text.bytes, true));
      } else {
        ++told.more_replaced;
      }
    }
    // The line is not stored, but the lines after it are still checked.
    if (text.problem) {
      told.add_problem(where() + ": the " + (rows.mapped() ? "line " : "field ") + *text.problem);
      good = false;
      continue;
    }
    book::set_line(label.record, static_cast<int>(k) + 1, text.bytes);
    // In the code page kind the record alone carries the line, so the text is emptied; the Unicode
    // kind keeps the composed text beside the record.
    label.text[k] = kind == LineKind::unicode ? book::nfc(lines[k]) : std::string();
  }
  for (std::size_t k = book::kRecordLines; k < lines.size(); ++k) label.text[k].clear();
  return good;
}

// The characters of a run that no installed font has, each with where it
// first stands: they would be drawn as empty boxes.
class FontGaps {
 public:
  // Takes the lines of one label at a time and adds to what the run has gathered so far; tell
  // turns it into one warning at the end.
  void note_missing(const book::AddressRows& rows, const book::Lines& lines) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::size_t pos = 0;
      while (pos < lines[k].size()) {
        const auto ch = text::decode_utf8(lines[k], pos);
        // A byte that does not decode is stepped over, or the loop would stay on it. On success
        // decode_utf8 has to move `pos` itself, as nothing else here does.
        if (!ch) {
          ++pos;
          continue;
        }
        if (*ch < 0x80) continue;  // DejaVu has all of ASCII
        auto known = covered_.find(*ch);
        // The fonts are asked once for each distinct character, however often the run repeats it.
        if (known == covered_.end()) known = covered_.emplace(*ch, fonts_.any_has(*ch)).first;
        // The first kKept missing characters are named with their place. Later ones land in
        // `more_`, a set, so each counts once: 12 different characters give 10 names and "and 2
        // more".
        if (!known->second && first_.size() < kKept && !first_.contains(*ch)) {
          first_.emplace(*ch, rows.where(static_cast<int>(k) + 1));
          order_.push_back(*ch);
        } else if (!known->second && !first_.contains(*ch)) {
          more_.insert(*ch);
        }
      }
    }
  }
  void tell(std::vector<std::string>& warnings) const {
    if (order_.empty()) return;
    std::string list;
    for (const char32_t ch : order_) {
      char code[16];
      // At least four digits: U+00E9, but U+1F600 with five.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
      const std::string name = book::character_name(ch);
      list += (list.empty() ? "" : "; ") + std::string(code) + (name.empty() ? "" : " " + name) +
              ", first in " + first_.at(ch);
    }
    if (!more_.empty()) list += "; and " + std::to_string(more_.size()) + " more";
    warnings.push_back("no installed font has these characters, drawn as empty boxes: " + list +
                       " (a font that has them draws them: fonts-noto-color-emoji for emoji)");
  }

 private:
  static constexpr std::size_t kKept = 10;
  render::FallbackFonts fonts_{"DejaVu Sans"};
  std::unordered_map<char32_t, bool> covered_;
  // A map sorted by character, so `order_` beside it remembers which was met first.
  std::map<char32_t, std::string> first_;
  std::vector<char32_t> order_;
  std::set<char32_t> more_;
};

}  // namespace

CsvBatch::CsvBatch(std::string path, book::CsvInput input, LineKind kind, RowChoice choice)
    : path_(std::move(path)), input_(std::move(input)), kind_(kind), choice_(std::move(choice)) {}

CsvBatch::~CsvBatch() = default;

// Goes on after a bad row so that one run tells of as many problems as it can. The counts in
// rows_, widest_ and skipped_ are added to, not reset, so it is meant to run once for a batch.
bool CsvBatch::check(std::vector<std::string>& problems, std::vector<std::string>& warnings) {
  book::TextInput text(path_, input_.encoding);
  if (text.problem()) {
    problems.push_back(*text.problem());
    return false;
  }
  // The spool holds the bytes as TextInput gave them, which is why each reads it back without a
  // TextInput.
  if (path_ == "-") {
    spool_.reset(std::tmpfile());
    if (!spool_) {
      problems.push_back("standard input cannot be kept for a second reading: no temporary file");
      return false;
    }
  }
  bool spool_failed = false;
  book::AddressRows rows(
      [&](char* out, std::size_t n) {
        const std::size_t k = text.read(out, n);
        // The reader's callback can only return a count, so a failed write is noted here and told
        // after the loop.
        if (spool_ && k > 0 && std::fwrite(out, 1, k, spool_.get()) != k) spool_failed = true;
        return k;
      },
      input_.settings);
  if (auto started = rows.start(); !started) {
    problems.push_back(std::move(started.error().message));
    return false;
  }
  book::CheckedRows told;
  book::Lines lines;
  std::vector<std::string> row_problems;
  CsvLabel label;
  FontGaps gaps;
  std::optional<book::SortKeys> keys;
  // A sort that exists is also the sign by which each knows to take its labels from there.
  if (!input_.settings.sort_template.empty()) {
    keys.emplace();
    sorted_ = std::make_unique<ExternalSort>(choice_.sort_memory);
  }
  std::size_t read = 0;
  std::size_t chosen = 0;
  while (rows.next(lines, row_problems)) {
    ++read;
    if (progress && read % kProgressEvery == 0) progress(read);
    // Rows are counted from the first under the header; the others are not looked at.
    const auto data_row = static_cast<std::size_t>(rows.row() - 1);
    // A fault in a row that was not chosen is no problem of this batch, so what was said about it
    // is dropped.
    if (!choice_.rows.contains(data_row)) {
      row_problems.clear();
      continue;
    }
    // Counted before the row is judged, so that zero means the range missed the file, not that its
    // rows were bad or empty.
    ++chosen;
    if (!row_problems.empty()) {
      for (std::string& p : row_problems) told.add_problem(std::move(p));
      row_problems.clear();
      continue;
    }
    // A design that draws no address takes every row.
    if (!input_.settings.fields_only && no_address(lines)) {
      if (skipped_.rows.size() < kSkippedNamed) skipped_.rows.push_back(rows.row());
      ++skipped_.count;
      continue;
    }
    // Counts rows with an address before they are converted, so it equals the number of labels
    // only when no problem is found.
    ++rows_;
    if (!to_label(rows, lines, kind_, input_.settings.transliterate, label, told)) continue;
    // In the text kind to_label puts no line into the record, so widest_ stays 0 there.
    if (kind_ != LineKind::text) widest_ = std::max(widest_, std::strlen(label.record.line1) - 1);
    if (kind_ != LineKind::code_page) gaps.note_missing(rows, label.text);
    // Sees only labels that converted well, and comes before the sort so that a row it refuses is
    // not kept.
    if (check_row) {
      if (auto problem = check_row(label)) {
        told.add_problem(std::move(*problem));
        continue;
      }
    }
    // Once a problem is told the batch will not be drawn, so sorting stops while checking goes on.
    if (sorted_ && told.good() && !sorted_->add(keys->key(rows.sort_key()), packed(label))) {
      told.add_problem(*sorted_->problem());
    }
  }
  gaps.tell(warnings);
  // The call of next that ended the loop may have left problems which the loop's body did not see.
  for (std::string& p : row_problems) told.add_problem(std::move(p));
  if (text.problem()) told.add_problem(*text.problem());
  if (spool_failed) told.add_problem("standard input cannot be kept for a second reading");
  if (told.good() && read == 0) told.add_problem("the file holds no address, only its first row");
  if (told.good() && read > 0 && chosen == 0) {
    told.add_problem("--rows " + choice_.rows.text() + " holds none of the file's " +
                     std::to_string(read) + " rows under its header");
  }
  // The merge is left out when the batch is refused anyway; each needs it finished.
  if (sorted_ && told.good() && !sorted_->finish()) told.add_problem(*sorted_->problem());
  for (const std::string& line : told.replaced) warnings.push_back("transliterated " + line);
  if (told.more_replaced > 0) {
    warnings.push_back("and " + std::to_string(told.more_replaced) + " more lines transliterated");
  }
  problems.insert(problems.end(), told.problems.begin(), told.problems.end());
  if (told.more_problems > 0) {
    problems.push_back("and " + std::to_string(told.more_problems) + " more problems");
  }
  // Looks at the caller's whole list, so that list must come in empty.
  return problems.empty();
}

// May be called again, as each_copy does for sets: each call starts at the first label, by
// rewinding the sort or the spool or by opening the file anew.
std::optional<std::string> CsvBatch::each(const std::function<bool(const CsvLabel&)>& take) {
  if (sorted_) {
    // The rows were checked and sorted in the first pass: they come from the sort.
    if (!sorted_->rewind()) return *sorted_->problem();
    std::string payload;
    CsvLabel label;
    std::size_t n = 0;
    while (sorted_->next(payload)) {
      if (progress && ++n % kProgressEvery == 0) progress(n);
      if (!unpacked(payload, label)) return "the temporary file of the sorted rows cannot be read";
      if (!take(label)) return std::nullopt;
    }
    return std::nullopt;
  }
  // Declared outside the branch because `pull` holds a reference to it and is used until the
  // function ends.
  std::unique_ptr<book::TextInput> text;
  book::CsvSettings settings = input_.settings;
  std::function<std::size_t(char*, std::size_t)> pull;
  if (spool_) {
    std::rewind(spool_.get());
    pull = [this](char* out, std::size_t n) { return std::fread(out, 1, n, spool_.get()); };
  } else {
    text = std::make_unique<book::TextInput>(path_, input_.encoding);
    if (text->problem()) return *text->problem();
    pull = [&text](char* out, std::size_t n) { return text->read(out, n); };
  }
  book::AddressRows rows(pull, settings);
  // The checking pass found no fault in the chosen rows, so one met now means the content is
  // different.
  const auto changed = [this](const std::string& why) {
    return path_ + " changed while it was read (" + why + "); the labels stop there";
  };
  if (auto started = rows.start(); !started) return changed(started.error().message);
  // Serves only to carry the first problem out of to_label; the transliterations it gathers were
  // told by check.
  book::CheckedRows told;
  book::Lines lines;
  std::vector<std::string> row_problems;
  CsvLabel label;
  std::size_t n = 0;
  while (rows.next(lines, row_problems)) {
    if (progress && ++n % kProgressEvery == 0) progress(n);
    // The tests from here on repeat those of check in the same order, so that an unchanged file
    // gives the labels counted in rows_.
    if (!choice_.rows.contains(static_cast<std::size_t>(rows.row() - 1))) {
      row_problems.clear();
      continue;
    }
    if (!row_problems.empty()) return changed(row_problems.front());
    if (!settings.fields_only && no_address(lines)) continue;
    if (!to_label(rows, lines, kind_, settings.transliterate, label, told)) {
      // There is a first problem to take, since to_label adds one before each false it returns.
      return changed(told.problems.front());
    }
    // A stop asked for by `take` is not a problem, so the caller must itself remember why it
    // stopped.
    if (!take(label)) return std::nullopt;
  }
  if (!row_problems.empty()) return changed(row_problems.front());
  if (text && text->problem()) return *text->problem();
  return std::nullopt;
}

std::optional<std::string> each_copy(CsvBatch& batch, int copies, bool collate,
                                     const std::function<bool(const CsvLabel&)>& take) {
  if (!collate) {
    return batch.each([&](const CsvLabel& row) {
      for (int c = 0; c < copies; ++c) {
        if (!take(row)) return false;
      }
      return true;
    });
  }
  // each returns nothing both at the end of the rows and after a stop; without this flag a stop in
  // the first set would be followed by the second set.
  bool stopped = false;
  for (int set = 0; set < copies && !stopped; ++set) {
    if (auto problem = batch.each([&](const CsvLabel& row) {
          stopped = !take(row);
          return !stopped;
        })) {
      return problem;
    }
  }
  return std::nullopt;
}

}  // namespace tagsmith::sheets
