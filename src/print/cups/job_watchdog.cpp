#include "print/cups/job_watchdog.hpp"

#include <sys/socket.h>

#include <utility>

namespace tagsmith {
namespace {

// How often the helper looks at the ending flag: it cannot share the
// key wait's wake-up pipe without stealing its bytes.
constexpr std::chrono::milliseconds kTick{50};

}  // namespace

JobWatchdog::JobWatchdog(std::chrono::milliseconds budget, StopSignal stop)
    : budget_(budget),
      stop_(std::move(stop)),
      deadline_(Clock::now() + budget),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

JobWatchdog::~JobWatchdog() {
  thread_.request_stop();
  wake_.notify_all();
}

void JobWatchdog::watch(int fd) {
  const std::scoped_lock lock(mutex_);
  fd_ = fd;
  if (fired()) shut_down_locked();
}

void JobWatchdog::pause() {
  const std::scoped_lock lock(mutex_);
  if (paused_) return;
  paused_ = true;
  paused_at_ = Clock::now();
}

void JobWatchdog::resume() {
  const std::scoped_lock lock(mutex_);
  if (!paused_) return;
  paused_ = false;
  deadline_ += Clock::now() - paused_at_;
}

std::chrono::milliseconds JobWatchdog::left() const {
  const std::scoped_lock lock(mutex_);
  if (fired()) return std::chrono::milliseconds{0};
  const auto now = paused_ ? paused_at_ : Clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
}

void JobWatchdog::shut_down_locked() const {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void JobWatchdog::run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (stop_.signal() != 0) {
      signalled_ = true;
    } else if (!paused_ && Clock::now() >= deadline_) {
      timed_out_ = true;
    }
    // Once fired, keep at it: libcups may open a new connection.
    if (fired()) shut_down_locked();
    wake_.wait_for(lock, stop, kTick, [] { return false; });
  }
}

}  // namespace tagsmith
