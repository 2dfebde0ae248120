#pragma once
#include <cstdint>
#include <exception>
#include <optional>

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

// One key byte, and whether it came inside a bracketed paste: pasted text
// is taken only by line entry.
struct Key {
  std::uint8_t byte = 0;
  bool pasted = false;
  // A character typed that code page 437 has not got (ø, Ł): it has no
  // byte; the console rings the bell for it, as for any key not taken.
  bool refused = false;
};

// Where key bytes come from.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks for the next key byte. Empty when the wait ended with nothing
  // typed but the screen must be shown again (a resize, a return from a
  // stop). Throws InputEnded.
  virtual std::optional<Key> next_key() = 0;
  // Drops the keys typed but not read yet.
  virtual void discard_typed() {}
  // A key is there to be read at once: the screen need not be shown
  // before it (typed ahead, pasted).
  virtual bool key_waiting() { return false; }
};

// Where the screen is shown: when the program waits for a key, before a
// slow job, at exit.
class Display {
 public:
  virtual ~Display() = default;
  virtual void present(const Screen& screen) = 0;
};

}  // namespace conio
