#include "tagsmith/sheets/csv_batch.hpp"

#include <algorithm>
#include <cstring>

#include "book/cp437_text.hpp"
#include "book/entries.hpp"
#include "book/import_rows.hpp"
#include "book/text_input.hpp"
#include "book/unicode_text.hpp"

namespace tagsmith::sheets {
namespace {

constexpr std::size_t kProgressEvery = 1000;

// The row's lines as the label takes them; false with problems when a line
// cannot be one.
bool to_label(const book::AddressRows& rows, const book::Lines& lines, LineKind kind,
              bool transliterate, CsvLabel& label, book::CheckedRows& told) {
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
      if (const auto problem = book::drawn_line_problem(lines[k])) {
        told.add_problem(rows.where(static_cast<int>(k) + 1) + ": the " +
                         (rows.mapped() ? "line " : "field ") + *problem);
        good = false;
      }
      label.text[k] = book::nfc(lines[k]);
    }
    return good;
  }
  const char* holder = kind == LineKind::code_page ? "the printer's label" : "the framed label";
  if (auto past = book::past_five_lines(rows, lines, holder)) {
    told.add_problem(std::move(*past) + "; draw it with --layout address or shipping on stock");
    return false;
  }
  bool good = true;
  for (std::size_t k = 0; k < book::kRecordLines; ++k) {
    const book::LineText text = kind == LineKind::unicode
                                    ? book::picture_line(lines[k])
                                    : book::line_from_cell(lines[k], transliterate);
    const std::string where = rows.where(static_cast<int>(k) + 1);
    if (text.replaced) {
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
      continue;
    }
    book::set_line(label.record, static_cast<int>(k) + 1, text.bytes);
    label.text[k] = kind == LineKind::unicode ? book::nfc(lines[k]) : std::string();
  }
  for (std::size_t k = book::kRecordLines; k < lines.size(); ++k) label.text[k].clear();
  return good;
}

}  // namespace

CsvBatch::CsvBatch(std::string path, book::CsvInput input, LineKind kind)
    : path_(std::move(path)), input_(std::move(input)), kind_(kind) {}

CsvBatch::~CsvBatch() = default;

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
  while (rows.next(lines, row_problems)) {
    ++rows_;
    if (progress && rows_ % kProgressEvery == 0) progress(rows_);
    if (!row_problems.empty()) {
      for (std::string& p : row_problems) told.add_problem(std::move(p));
      row_problems.clear();
      continue;
    }
    if (to_label(rows, lines, kind_, input_.settings.transliterate, label, told)) {
      if (kind_ != LineKind::text) {
        widest_ = std::max(widest_, std::strlen(label.record.line1) - 1);
      }
      if (look && told.good()) look(label);
    }
  }
  for (std::string& p : row_problems) told.add_problem(std::move(p));
  if (text.problem()) told.add_problem(*text.problem());
  if (spool_failed) told.add_problem("standard input cannot be kept for a second reading");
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
    std::rewind(spool_.get());
    pull = [this](char* out, std::size_t n) { return std::fread(out, 1, n, spool_.get()); };
  } else {
    text = std::make_unique<book::TextInput>(path_, input_.encoding);
    if (text->problem()) return *text->problem();
    pull = [&text](char* out, std::size_t n) { return text->read(out, n); };
  }
  book::AddressRows rows(pull, settings);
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
    if (!take(label)) return std::nullopt;
  }
  if (!row_problems.empty()) return changed(row_problems.front());
  if (text && text->problem()) return *text->problem();
  return std::nullopt;
}

}  // namespace tagsmith::sheets
