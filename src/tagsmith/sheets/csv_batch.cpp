/*
 * Reads a CSV of addresses twice: check goes through all rows and gathers problems, warnings and
 * the widest first line, then each reads them again and hands the labels on one by one, so the
 * batch is never held in memory. Both passes build labels with to_label, so a row that passed the
 * check can fail the second time only if the input differs. Standard input cannot be read twice,
 * so check copies it to a temporary file that each reads back; check must therefore run first.
 */
#include "tagsmith/sheets/csv_batch.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "book/cp437_text.hpp"
#include "book/entries.hpp"
#include "book/import_rows.hpp"
#include "book/text_input.hpp"
#include "book/unicode_text.hpp"
#include "render/fallback_fonts.hpp"
#include "text/utf8.hpp"

namespace tagsmith::sheets {
namespace {

constexpr std::size_t kProgressEvery = 1000;

// The row's lines as the label takes them; false with problems when a line
// cannot be one.
bool to_label(const book::AddressRows& rows, const book::Lines& lines, LineKind kind,
              bool transliterate, CsvLabel& label, book::CheckedRows& told) {
  // The caller uses one label for all its rows, so lines left from the row before must go first.
  clear_record(label.record);
  label.row = rows.row();
  label.data = rows.data();
  bool good = true;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A unicode line gets the picture's form of its text here, and below its own characters in
    // label.text; the other kind is converted for the record alone, with an empty label.text.
    const book::LineText text = kind == LineKind::unicode
                                    ? book::picture_line(lines[k])
                                    : book::line_from_cell(lines[k], transliterate);
    const std::string where = rows.where(static_cast<int>(k) + 1);
    if (text.replaced) {
      // Only the first kProblemsKept replacements are kept as text and the rest are counted, so a
      // long file cannot grow the list without end.
      if (told.replaced.size() < book::kProblemsKept) {
        told.replaced.push_back(where + ": " + lines[k] + " \xE2\x86\x92 " +
                                book::display_text(text.bytes, true));
      } else {
        ++told.more_replaced;
      }
    }
    if (text.problem) {
      told.add_problem(where + ": the " + (rows.mapped() ? "line " : "field ") + *text.problem);
      good = false;
      // Going on to the next line tells all of a row's problems at once. The skipped line keeps
      // its old label.text, so a label must not be used after a false return.
      continue;
    }
    book::set_line(label.record, static_cast<int>(k) + 1, text.bytes);
    label.text[k] = kind == LineKind::unicode ? book::nfc(lines[k]) : std::string();
  }
  return good;
}

// The characters of a run that no installed font has, each with where it
// first stands: they would be drawn as empty boxes.
class FontGaps {
 public:
  void look(const book::AddressRows& rows, const book::Lines& lines) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::size_t pos = 0;
      while (pos < lines[k].size()) {
        const auto ch = text::decode_utf8(lines[k], pos);
        if (!ch) {
          ++pos;
          continue;
        }
        if (*ch < 0x80) continue;  // DejaVu has all of ASCII
        auto known = covered_.find(*ch);
        // The fonts are asked once for each distinct character, and a no is remembered as well as
        // a yes.
        if (known == covered_.end()) known = covered_.emplace(*ch, fonts_.any_has(*ch)).first;
        // The first kKept missing characters are listed with their place, later ones only counted,
        // each once: 12 different ones give 10 listed and "and 2 more".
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
    // order_ gives the characters as they were met; first_ is sorted by code point and serves only
    // to look up the place.
    for (const char32_t ch : order_) {
      char code[16];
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
  std::map<char32_t, std::string> first_;
  std::vector<char32_t> order_;
  std::set<char32_t> more_;
};

}  // namespace

CsvBatch::CsvBatch(std::string path, book::CsvInput input, LineKind kind)
    : path_(std::move(path)), input_(std::move(input)), kind_(kind) {}

CsvBatch::~CsvBatch() = default;

// Goes on past bad rows so that one run can tell many problems; only an input that cannot be
// opened, spooled or started ends it early. True needs problems to be empty at the end, so
// anything the caller left in it counts as a failure.
bool CsvBatch::check(std::vector<std::string>& problems, std::vector<std::string>& warnings) {
  book::TextInput text(path_, input_.encoding);
  if (text.problem()) {
    problems.push_back(*text.problem());
    return false;
  }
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
        // What is kept is the text as TextInput gave it out, so the second pass reads it without a
        // TextInput. A short write does not stop the reading; it is told as a problem after the
        // loop.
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
  while (rows.next(lines, row_problems)) {
    // Counted before the row is judged, so bad rows count too, and progress is told at rows 1000,
    // 2000 and so on.
    ++rows_;
    if (progress && rows_ % kProgressEvery == 0) progress(rows_);
    if (!row_problems.empty()) {
      for (std::string& p : row_problems) told.add_problem(std::move(p));
      row_problems.clear();
      continue;
    }
    if (to_label(rows, lines, kind_, input_.settings.transliterate, label, told)) {
      widest_ = std::max(widest_, std::strlen(label.record.line1) - 1);
      // After the first problem the batch will be refused, so no further label is shown; those
      // before it have been already.
      if (look && told.good()) look(label);
      if (kind_ == LineKind::unicode) gaps.look(rows, label.text);
    }
  }
  gaps.tell(warnings);
  // The loop empties row_problems after each row, so what is left here came with the call that
  // ended the reading.
  for (std::string& p : row_problems) told.add_problem(std::move(p));
  // A read that fails midway can end the loop just as the end of the file does, so the input is
  // asked afterwards.
  if (text.problem()) told.add_problem(*text.problem());
  if (spool_failed) told.add_problem("standard input cannot be kept for a second reading");
  // Told only when nothing else went wrong, since a failed read could also leave no rows.
  if (told.good() && rows_ == 0) told.add_problem("the file holds no address, only its first row");
  for (const std::string& line : told.replaced) warnings.push_back("transliterated " + line);
  if (told.more_replaced > 0) {
    warnings.push_back("and " + std::to_string(told.more_replaced) + " more lines transliterated");
  }
  problems.insert(problems.end(), told.problems.begin(), told.problems.end());
  if (told.more_problems > 0) {
    problems.push_back("and " + std::to_string(told.more_problems) + " more problems");
  }
  return problems.empty();
}

std::optional<std::string> CsvBatch::each(const std::function<bool(const CsvLabel&)>& take) {
  std::unique_ptr<book::TextInput> text;
  book::CsvSettings settings = input_.settings;
  std::function<std::size_t(char*, std::size_t)> pull;
  if (spool_) {
    // Going back to the start is also what C requires between writing a stream and reading it, and
    // it lets the batch be read more than once.
    std::rewind(spool_.get());
    pull = [this](char* out, std::size_t n) { return std::fread(out, 1, n, spool_.get()); };
  } else {
    text = std::make_unique<book::TextInput>(path_, input_.encoding);
    if (text->problem()) return *text->problem();
    pull = [&text](char* out, std::size_t n) { return text->read(out, n); };
  }
  book::AddressRows rows(pull, settings);
  // Labels already handed to take are not called back, so the message says where they stop.
  const auto changed = [this](const std::string& why) {
    return path_ + " changed while it was read (" + why + "); the labels stop there";
  };
  if (auto started = rows.start(); !started) return changed(started.error().message);
  book::CheckedRows told;
  book::Lines lines;
  std::vector<std::string> row_problems;
  CsvLabel label;
  std::size_t n = 0;
  while (rows.next(lines, row_problems)) {
    if (progress && ++n % kProgressEvery == 0) progress(n);
    if (!row_problems.empty()) return changed(row_problems.front());
    if (!to_label(rows, lines, kind_, settings.transliterate, label, told)) {
      return changed(told.problems.front());
    }
    // A stop asked for by take is no problem: it returns the same nullopt as a run read to its
    // end.
    if (!take(label)) return std::nullopt;
  }
  if (!row_problems.empty()) return changed(row_problems.front());
  if (text && text->problem()) return *text->problem();
  return std::nullopt;
}

}  // namespace tagsmith::sheets
