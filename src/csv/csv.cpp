#include "csv/csv.hpp"

#include <algorithm>
#include <array>

namespace tagsmith::book {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kChunk = std::size_t{64} * 1024;

bool needs_quotes(const std::string& field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  return field.find_first_of(",\"\r\n") != std::string::npos;
}

// The delimiter of the header row: the most frequent outside quotes of
// comma, semicolon and TAB; a comma when there is none.
char sniff(std::string_view head) {
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
  bool quoted = false;
  for (char c : head) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
      if (c == kCandidates[i]) ++counts[i];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  if (*most == 0) return ',';
  return kCandidates[static_cast<std::size_t>(most - counts.begin())];
}

}  // namespace

CsvReader::CsvReader(Pull pull, char delimiter, std::size_t max_row_bytes)
    : pull_(std::move(pull)), delimiter_(delimiter), max_row_bytes_(max_row_bytes) {}

bool CsvReader::more() {
  if (pos_ < buffer_.size()) return true;
  if (at_end_) return false;
  buffer_.clear();
  pos_ = 0;
  buffer_.resize(kChunk);
  const std::size_t got = pull_(buffer_.data(), kChunk);
  buffer_.resize(got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

int CsvReader::peek() { return more() ? static_cast<unsigned char>(buffer_[pos_]) : -1; }

void CsvReader::start() {
  started_ = true;
  // The first chunk, grown until it holds the header row (or the longest
  // row allowed), tells the delimiter and the line ends. A pull may give
  // less than it was asked (a pipe does): the chunk is filled all the same,
  // so that a CR LF split between two pulls is not taken for a CR alone.
  buffer_.clear();
  std::size_t scanned = 0;
  bool quoted = false;
  bool found = false;
  while (!at_end_ && (found ? buffer_.size() < kChunk : buffer_.size() <= max_row_bytes_)) {
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const std::size_t got = pull_(buffer_.data() + had, kChunk);
    buffer_.resize(had + got);
    if (got == 0) at_end_ = true;
    for (; !found && scanned < buffer_.size(); ++scanned) {
      const char c = buffer_[scanned];
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == '\n' || c == '\r')) {
        found = true;
        break;
      }
    }
  }
  const std::string_view head(buffer_);
  cr_only_ = head.find('\n') == std::string_view::npos && head.find('\r') != std::string_view::npos;
  if (delimiter_ == 0) delimiter_ = sniff(head);
  for (const char c : {delimiter_, '"', '\r', '\n'})
    unquoted_stops_[static_cast<unsigned char>(c)] = true;
}

bool CsvReader::row_end() {
  const int c = peek();
  if (c == '\n') return true;
  if (c != '\r') return false;
  if (cr_only_) return true;
  // CR ends the row only with its LF; it may be the last byte of a chunk.
  if (pos_ + 1 < buffer_.size()) return buffer_[pos_ + 1] == '\n';
  const char cr = buffer_[pos_];
  buffer_.erase(0, pos_);
  pos_ = 0;
  if (!at_end_) {
    buffer_.resize(1 + kChunk);
    buffer_[0] = cr;
    const std::size_t got = pull_(buffer_.data() + 1, kChunk);
    buffer_.resize(1 + got);
    if (got == 0) at_end_ = true;
  }
  return buffer_.size() > 1 && buffer_[1] == '\n';
}

void CsvReader::skip_row_end() {
  if (peek() == '\r') {
    ++pos_;
    if (!cr_only_ && peek() == '\n') ++pos_;
    return;
  }
  ++pos_;
}

bool CsvReader::next(CsvRow& fields) {
  if (!started_) start();
  if (error_ || peek() < 0) {
    fields.clear();
    return false;
  }
  ++row_;
  std::size_t bytes = 0;
  // The fields reuse the strings of the row before: a field costs no allocation.
  std::size_t count = 0;
  const auto fail = [&](std::string what) {
    error_ = CsvError{row_, static_cast<int>(count) + 1, std::move(what)};
    fields.resize(count);
    return false;
  };
  const auto too_long = [&] {
    return fail("the row is longer than " + std::to_string(max_row_bytes_) +
                " bytes, more than any row of addresses holds");
  };
  // Takes the bytes from here up to the first that `stops` (or the end of
  // the buffer) whole; the byte it stopped at, -1 at the end of the
  // buffer, -2 when the row grew too long.
  const auto take_run = [&](std::string& field, const auto& stops) {
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + buffer_.size();
    const char* stop = begin;
    while (stop != end && !stops(static_cast<unsigned char>(*stop))) ++stop;
    const auto n = static_cast<std::size_t>(stop - begin);
    bytes += n;
    if (bytes > max_row_bytes_) return -2;
    field.append(begin, n);
    pos_ += n;
    return stop != end ? static_cast<unsigned char>(*stop) : -1;
  };
  const auto quote = [](unsigned char c) { return c == '"'; };
  const auto unquoted_end = [this](unsigned char c) { return unquoted_stops_[c]; };
  for (;;) {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count];
    field.clear();
    if (peek() == '"') {
      ++pos_;
      bool closed = false;
      while (more()) {
        const int stop = take_run(field, quote);
        if (stop == -2) return too_long();
        if (stop < 0) continue;
        ++pos_;
        if (peek() == '"') {
          ++pos_;
          if (++bytes > max_row_bytes_) return too_long();
          field.push_back('"');
          continue;
        }
        closed = true;
        break;
      }
      if (!closed) return fail("a quoted field is not closed");
      if (peek() >= 0 && peek() != delimiter_ && !row_end()) {
        return fail("text follows the closing quote of a field");
      }
    } else {
      while (more()) {
        const int stop = take_run(field, unquoted_end);
        if (stop == -2) return too_long();
        if (stop < 0) continue;
        if (stop == delimiter_) break;
        if (stop == '"') return fail("a quote inside a field that is not quoted");
        if (stop != '\r' || row_end()) break;
        // A CR without its LF is text.
        if (++bytes > max_row_bytes_) return too_long();
        field.push_back(buffer_[pos_++]);
      }
    }
    ++count;
    if (peek() == delimiter_) {
      ++pos_;
      ++bytes;
      continue;
    }
    break;
  }
  fields.resize(count);
  if (peek() >= 0) skip_row_end();
  return true;
}

CsvReader::Pull pull_from(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return [text](char* out, std::size_t n) mutable {
    const std::size_t k = std::min(n, text.size());
    std::copy_n(text.data(), k, out);
    text.remove_prefix(k);
    return k;
  };
}

CsvTable parse_csv(std::string_view text, char delimiter) {
  CsvReader reader(pull_from(text), delimiter);
  CsvTable table;
  CsvRow row;
  while (reader.next(row)) table.rows.push_back(row);
  table.error = reader.error();
  return table;
}

std::string csv_row(const CsvRow& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    const std::string& field = fields[i];
    if (!needs_quotes(field)) {
      out += field;
      continue;
    }
    out.push_back('"');
    for (char c : field) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out += "\r\n";
  return out;
}

std::string escape_cell(const std::string& cell) {
  if (cell.empty() || std::string_view("=+-@\t\r'").find(cell.front()) == std::string_view::npos) {
    return cell;
  }
  return "'" + cell;
}

std::string unescape_cell(const std::string& cell) {
  if (!cell.empty() && cell.front() == '\'') return cell.substr(1);
  return cell;
}

}  // namespace tagsmith::book
