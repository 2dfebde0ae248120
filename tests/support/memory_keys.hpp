#pragma once
// An in-memory keyboard and a scoped console for running screens in
// process: keys come from a script, and running out of them ends input.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/conio.hpp"
#include "platform/platform.hpp"
#include "support/platform_parts.hpp"

namespace testing_support {

class MemoryKeys final : public conio::KeySource {
 public:
  void type(std::string_view bytes);
  void press(std::uint8_t scan_code);  // a key without a character: 0, code
  void paste(std::string_view bytes);  // as a bracketed paste delivers them
  std::optional<conio::Key> next_key() override;
  std::size_t pending() const { return keys_.size(); }
  unsigned waits() const { return waits_; }
  // How the script ends once it runs out.
  conio::EndReason ending = conio::EndReason::end_of_input;

 private:
  std::deque<conio::Key> keys_;
  unsigned waits_ = 0;
};

// Puts a fresh console with a scripted keyboard in place for its lifetime.
class ScopedConsole {
 public:
  ScopedConsole();
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

  conio::Screen& screen() { return console_.screen; }
  MemoryKeys& keys() { return keys_; }

 private:
  MemoryKeys keys_;
  conio::Console console_;
  tagsmith::ScopedPlatform installed_;
};

}  // namespace testing_support
