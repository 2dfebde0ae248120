#pragma once
// One deadline for a whole print job, kept by a helper thread: libcups
// restarts its own timeout with every byte it receives, so a service that
// trickles its answer would otherwise hold the program for ever. When the
// deadline passes or an ending signal comes, the job's connection is shut
// down, which makes every wait inside libcups return.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "print/stop_signal.hpp"

namespace tagsmith {

class JobWatchdog {
 public:
  // An ending signal `stop` tells of fires it as the deadline does.
  explicit JobWatchdog(std::chrono::milliseconds budget, StopSignal stop = {});
  ~JobWatchdog();
  JobWatchdog(const JobWatchdog&) = delete;
  JobWatchdog& operator=(const JobWatchdog&) = delete;

  // The socket to shut down when the watchdog fires.
  void watch(int fd);
  // The time a user spends answering a question is not the service's.
  void pause();
  void resume();

  // The deadline's figure, as the user set it.
  std::chrono::milliseconds budget() const { return budget_; }
  std::chrono::milliseconds left() const;
  bool fired() const { return timed_out_ || signalled_; }
  bool timed_out() const { return timed_out_; }
  const StopSignal& stop() const { return stop_; }

 private:
  void run(const std::stop_token& stop);
  void shut_down_locked() const;

  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds budget_;
  StopSignal stop_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  Clock::time_point deadline_;
  Clock::time_point paused_at_{};
  bool paused_ = false;
  int fd_ = -1;
  std::atomic<bool> timed_out_{false};
  std::atomic<bool> signalled_{false};
  std::jthread thread_;  // last: it uses the members above
};

}  // namespace tagsmith
