#pragma once
#include <cstdint>
#include <exception>

namespace conio {

class Screen;

// Scan codes of the keys that have no character; such a key arrives as 0
// and then its code.
namespace scan {
constexpr std::uint8_t kF1 = 0x3B;  // F1 to F10 run 0x3B to 0x44
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPageUp = 0x49;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPageDown = 0x51;
constexpr std::uint8_t kInsert = 0x52;
constexpr std::uint8_t kDelete = 0x53;
constexpr std::uint8_t kF11 = 0x85;
constexpr std::uint8_t kF12 = 0x86;
}  // namespace scan

// Why the keyboard has no more keys to give.
enum class EndReason { end_of_input, hangup, terminated };

// Thrown from a key wait when no key will ever come: the screens unwind,
// saving what was completed, and the program ends.
class InputEnded : public std::exception {
 public:
  explicit InputEnded(EndReason reason) : reason_(reason) {}
  EndReason reason() const { return reason_; }
  const char* what() const noexcept override { return "keyboard input ended"; }

 private:
  EndReason reason_;
};

// Where key bytes come from, and where the screen is shown while waiting.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Shows the screen, then blocks for the next key byte. Throws InputEnded.
  virtual std::uint8_t next_key_byte(const Screen& screen) = 0;
  // Shows the screen without waiting (before a slow job, at exit).
  virtual void show(const Screen& screen) = 0;
  // Drops the keys typed so far and not yet taken, so that a screen that
  // has just appeared cannot be answered by keys meant for an earlier one.
  virtual void discard_typed() {}
};

}  // namespace conio
