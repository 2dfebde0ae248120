#pragma once
// Progress of a long run on standard error: rows read, labels and sheets
// made and the time left, on one line redrawn in place. Only on a
// terminal, only once a run has taken a second, and never with --quiet.
#include <chrono>
#include <cstddef>
#include <string>

#include "label_runs/run_request.hpp"

namespace tagsmith::cli {

class Progress final : public runs::RunProgress {
 public:
  explicit Progress(bool quiet);
  ~Progress() override;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void checked(std::size_t rows) override;
  void drawing(std::size_t total) override;
  void drawn(std::size_t labels, int sheets) override;
  void printed(std::size_t labels) override;
  // Clears the line.
  void done() override;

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
