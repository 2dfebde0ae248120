/*
 * Sorts key and payload pairs of which only part need be in memory. Records gather in held_ until
 * the budget is reached, then go out as a sorted run; finish merges the runs into one file of
 * payloads, or sorts in memory if there was no run. The calls go add, finish, then next until it
 * gives false, with rewind to start over. The first failure stays in problem_ and makes later
 * calls of add, finish and rewind give false.
 */
#include "sheets/external_sort.hpp"

#include <algorithm>
#include <cstdint>
#include <queue>

namespace tagsmith::sheets {
namespace {

bool put(std::FILE* f, const std::string& text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  return std::fwrite(&n, sizeof n, 1, f) == 1 && (n == 0 || std::fwrite(text.data(), 1, n, f) == n);
}

bool get(std::FILE* f, std::string& text) {
  std::uint32_t n = 0;
  if (std::fread(&n, sizeof n, 1, f) != 1) return false;
  text.resize(n);
  return n == 0 || std::fread(text.data(), 1, n, f) == n;
}

// The sequence number after the key, big-endian, so that bytes compare as
// (key, order of arrival).
void append_sequence(std::string& key, std::size_t sequence) {
  // Number 258 becomes six zero bytes, then 1 and 2. std::sort does not keep equal items in order,
  // so this number is what keeps rows with the same key as they came.
  for (int shift = 56; shift >= 0; shift -= 8) {
    key.push_back(static_cast<char>((static_cast<std::uint64_t>(sequence) >> shift) & 0xFF));
  }
}

bool before(const std::string& a, const std::string& b) {
  // Compared as unsigned, since a plain char may be signed and would put bytes from 0x80 up before
  // the letters.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

ExternalSort::ExternalSort(std::size_t budget) : budget_(budget) {}

ExternalSort::~ExternalSort() = default;

bool ExternalSort::fail(const std::string& why) {
  if (!problem_) problem_ = why;
  return false;
}

bool ExternalSort::add(const std::string& key, std::string payload) {
  if (problem_) return false;
  Record record{key, std::move(payload)};
  append_sequence(record.key, sequence_++);
  held_bytes_ += record.key.size() + record.payload.size() + sizeof(Record);
  held_.push_back(std::move(record));
  // Tested after the record is held, so memory may pass the budget by one record.
  if (held_bytes_ >= budget_) return spill();
  return true;
}

bool ExternalSort::spill() {
  std::sort(held_.begin(), held_.end(),
            [](const Record& a, const Record& b) { return before(a.key, b.key); });
  File run(std::tmpfile(), &std::fclose);
  if (!run) return fail("no temporary file for sorting the rows");
  for (const Record& r : held_) {
    if (!put(run.get(), r.key) || !put(run.get(), r.payload)) {
      return fail("the temporary file for sorting the rows cannot be written");
    }
  }
  // Buffered bytes may meet a full disk only now, so the flush is checked before the held records
  // are let go.
  if (std::fflush(run.get()) != 0)
    return fail("the temporary file for sorting the rows cannot be written");
  runs_.push_back(std::move(run));
  ++runs_written_;
  held_.clear();
  held_.shrink_to_fit();
  held_bytes_ = 0;
  return true;
}

bool ExternalSort::finish() {
  if (problem_) return false;
  if (runs_.empty()) {
    // It all fits: no file at all.
    std::sort(held_.begin(), held_.end(),
              [](const Record& a, const Record& b) { return before(a.key, b.key); });
    in_memory_ = true;
    next_held_ = 0;
    return true;
  }
  // The records still held become the last run, so the merge reads from files alone.
  if (!held_.empty() && !spill()) return false;
  sorted_.reset(std::tmpfile());
  if (!sorted_) return fail("no temporary file for sorting the rows");
  struct Head {
    std::string key;
    std::string payload;
    std::size_t run;
  };
  // A priority queue puts its greatest item on top; with the comparison turned round that is the
  // smallest key.
  const auto later = [](const Head& a, const Head& b) { return before(b.key, a.key); };
  std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    std::rewind(runs_[i].get());
    Head h{{}, {}, i};
    if (get(runs_[i].get(), h.key) && get(runs_[i].get(), h.payload)) heads.push(std::move(h));
  }
  while (!heads.empty()) {
    Head h = heads.top();
    heads.pop();
    if (!put(sorted_.get(), h.payload)) {
      return fail("the temporary file for sorting the rows cannot be written");
    }
    // The run that gave the smallest record supplies the next one, so the queue holds at most one
    // record for each run.
    if (get(runs_[h.run].get(), h.key) && get(runs_[h.run].get(), h.payload)) {
      heads.push(std::move(h));
    }
  }
  runs_.clear();
  if (std::fflush(sorted_.get()) != 0) {
    return fail("the temporary file for sorting the rows cannot be written");
  }
  return rewind();
}

bool ExternalSort::rewind() {
  next_held_ = 0;
  if (sorted_) std::rewind(sorted_.get());
  return !problem_;
}

bool ExternalSort::next(std::string& payload) {
  if (in_memory_) {
    if (next_held_ >= held_.size()) return false;
    payload = held_[next_held_++].payload;
    return true;
  }
  return sorted_ && get(sorted_.get(), payload);
}

}  // namespace tagsmith::sheets
