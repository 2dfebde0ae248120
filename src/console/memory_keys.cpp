/*
 * Serves key waits from a queue of typed, pasted and pressed keys, and keeps a console over such a
 * queue installed for an object's lifetime.
 */
#include "console/memory_keys.hpp"

namespace conio {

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

std::optional<Key> MemoryKeys::next_key() {
  ++waits_;
  // The wait is counted before this test, so one that ends in InputEnded counts too.
  if (keys_.empty()) throw InputEnded(ending);
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

ScopedConsole::ScopedConsole() : previous_(nullptr) {
  console_.keys = &keys_;
  previous_ = install(&console_);
}

ScopedConsole::~ScopedConsole() { install(previous_); }

}  // namespace conio
