#pragma once
// Progress of a long run on standard error: rows read, labels and sheets
// made and the time left, on one line redrawn in place. Only on a
// terminal, only once a run has taken a second, and never with --quiet.
#include <chrono>
#include <cstddef>
#include <string>

namespace tagsmith::cli {

class Progress {
 public:
  explicit Progress(bool quiet);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void checked(std::size_t rows);
  void checked_all() {}
  // The labels of the run to come.
  void drawing(std::size_t total);
  void drawn(std::size_t labels, int sheets);
  void printed(std::size_t labels);
  // Clears the line.
  void done();

 private:
  using Clock = std::chrono::steady_clock;
  bool due();
  void show(const std::string& text);
  std::string time_left(std::size_t done) const;

  bool on_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  Clock::time_point drawing_{};
  std::size_t total_ = 0;
};

}  // namespace tagsmith::cli
