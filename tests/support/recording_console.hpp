#pragma once
// A console for screens run in process whose display keeps the screen as it
// stood at every key wait: what was shown, and where the cursor was, when a
// key was asked for.
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/conio.hpp"
#include "support/memory_keys.hpp"

namespace testing_support {

class RecordingKeys final : public conio::KeySource, public conio::Display {
 public:
  void type(std::string_view bytes) { keys_.type(bytes); }
  void press(std::uint8_t scan_code) { keys_.press(scan_code); }
  void paste(std::string_view bytes) { keys_.paste(bytes); }
  std::size_t pending() const { return keys_.pending(); }
  // Each key wait presents the screen first, then asks for a key.
  void present(const conio::Screen& screen) override { shown_ = &screen; }
  std::optional<conio::Key> next_key() override {
    if (shown_ != nullptr) waits.push_back(*shown_);
    shown_ = nullptr;
    return keys_.next_key();
  }

  std::vector<conio::Screen> waits;

 private:
  testing_support::MemoryKeys keys_;
  const conio::Screen* shown_ = nullptr;
};

// Puts a fresh console with recording keys in place for its lifetime.
class RecordingConsole {
 public:
  RecordingConsole() : installed_(with_console(&console_)) {
    console_.keys = &keys;
    console_.display = &keys;
  }
  RecordingConsole(const RecordingConsole&) = delete;
  RecordingConsole& operator=(const RecordingConsole&) = delete;
  const conio::Screen& screen() const { return console_.screen; }

  RecordingKeys keys;

 private:
  conio::Console console_;
  tagsmith::ScopedPlatform installed_;
};

}  // namespace testing_support
