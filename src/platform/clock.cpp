/*
 * Hands out the clock that the platform in force names, or else one over
 * std::chrono::steady_clock; the choice is made anew at each call to clock().
 */
#include "platform/clock.hpp"

#include <thread>

#include "platform/platform.hpp"

namespace tagsmith {
namespace {

std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }
void steady_sleep(std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); }

const Clock kSystem = {steady_now, steady_sleep};

}  // namespace

const Clock& clock() {
  const Clock* given = platform().clock;
  return given != nullptr ? *given : kSystem;
}
const Clock& system_clock() { return kSystem; }

}  // namespace tagsmith
