#include "support/memory_keys.hpp"

namespace conio {

void MemoryKeys::type(std::string_view bytes) {
  for (char c : bytes) keys_.push_back(static_cast<std::uint8_t>(c));
}

void MemoryKeys::press(std::uint8_t scan_code) {
  keys_.push_back(0);
  keys_.push_back(scan_code);
}

std::uint8_t MemoryKeys::next_key_byte(const Screen&) {
  ++waits_;
  if (keys_.empty()) throw InputEnded(ending);
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

ScopedConsole::ScopedConsole() : installed_(testing_support::with_console(&console_)) {
  console_.keys = &keys_;
}

ScopedConsole::~ScopedConsole() = default;

}  // namespace conio
