#pragma once
// The clock the lock waits are measured by: the system's steady clock,
// unless a test put another in place, so that a wait of seconds takes none.
#include <chrono>

namespace tagsmith {

struct Clock {
  std::chrono::steady_clock::time_point (*now)();
  void (*sleep)(std::chrono::steady_clock::duration);
};

// The platform's clock, the system's own unless a test set another.
const Clock& clock();
const Clock& system_clock();

}  // namespace tagsmith
