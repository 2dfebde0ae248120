#pragma once
// A clock for the lock waits whose sleeps take no time: each moves it on by
// what was asked. Installed for the scope's lifetime.
#include <atomic>
#include <chrono>

#include "platform/clock.hpp"
#include "support/platform_parts.hpp"

namespace testing_support {

class ScopedFakeClock {
 public:
  ScopedFakeClock() : installed_(with_clock(&kClock)) { offset().store(0); }
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

  // How far the sleeps have moved it.
  static std::chrono::steady_clock::duration slept() {
    return std::chrono::steady_clock::duration(offset().load());
  }

 private:
  static std::atomic<std::chrono::steady_clock::rep>& offset() {
    static std::atomic<std::chrono::steady_clock::rep> value{0};
    return value;
  }
  static std::chrono::steady_clock::time_point now() {
    return std::chrono::steady_clock::now() + slept();
  }
  static void sleep(std::chrono::steady_clock::duration d) { offset() += d.count(); }
  static constexpr tagsmith::Clock kClock = {now, sleep};

  tagsmith::ScopedPlatform installed_;
};

}  // namespace testing_support
