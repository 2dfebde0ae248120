/*
 * Queues scripted keys, hands them out in order and ends input by throwing once the queue is
 * empty.
 */
#include "support/memory_keys.hpp"

namespace testing_support {

void MemoryKeys::type(std::string_view bytes) {
  for (char c : bytes) keys_.push_back({static_cast<std::uint8_t>(c), false});
}

void MemoryKeys::paste(std::string_view bytes) {
  for (char c : bytes) keys_.push_back({static_cast<std::uint8_t>(c), true});
}

void MemoryKeys::press(std::uint8_t scan_code) {
  keys_.push_back({0, false});
  keys_.push_back({scan_code, false});
}

std::optional<conio::Key> MemoryKeys::next_key() {
  // Counted before the empty check, so the wait that ends input is included.
  ++waits_;
  if (keys_.empty()) throw conio::InputEnded(ending);
  const conio::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

ScopedConsole::ScopedConsole() : installed_(with_console(&console_)) { console_.keys = &keys_; }

// installed_ is declared last and so is destroyed first, while console_ still exists.
ScopedConsole::~ScopedConsole() = default;

}  // namespace testing_support
