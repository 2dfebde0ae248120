#pragma once
// Records sorted by a key in bounded memory: held until they pass a
// budget, then sorted and written to a temporary file as a run; the runs
// are merged into one sorted file that is read back a record at a time,
// as often as asked. Records of equal keys keep the order they came in.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tagsmith::sheets {

class ExternalSort {
 public:
  // `budget`: the bytes of records held before a run is written.
  explicit ExternalSort(std::size_t budget);
  ~ExternalSort();
  ExternalSort(const ExternalSort&) = delete;
  ExternalSort& operator=(const ExternalSort&) = delete;

  // False when a temporary file cannot be written (problem() says why).
  bool add(const std::string& key, std::string payload);
  // All added: sorts what is held and merges the runs.
  bool finish();
  // From the first record again.
  bool rewind();
  // The next record's payload in key order; false at the end.
  bool next(std::string& payload);
  const std::optional<std::string>& problem() const { return problem_; }
  // The runs written to temporary files: none when it all fit the budget.
  std::size_t runs() const { return runs_written_; }

 private:
  struct Record {
    std::string key;  // with the sequence number, so that equal keys keep their order
    std::string payload;
  };
  using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  bool spill();
  bool fail(const std::string& why);

  std::size_t budget_;
  std::size_t held_bytes_ = 0;
  std::size_t sequence_ = 0;
  std::size_t runs_written_ = 0;
  std::vector<Record> held_;
  std::vector<File> runs_;
  File sorted_{nullptr, &std::fclose};
  bool in_memory_ = false;
  std::size_t next_held_ = 0;
  std::optional<std::string> problem_;
};

}  // namespace tagsmith::sheets
