#pragma once
// The input adapter: reads the terminal and gives key bytes, each marked
// whether it came inside a bracketed paste.
#include <deque>
#include <optional>

#include "console/key_decoder.hpp"
#include "console/keys.hpp"

namespace conio {

class TerminalInput final : public KeySource {
 public:
  // Reads `fd`; `wake_fd` (or -1) becomes readable when the screen must be
  // shown again (a resize).
  TerminalInput(int fd, int wake_fd, KeyDecoder decoder);

  std::optional<Key> next_key() override;
  void discard_typed() override;
  bool key_waiting() override;

 private:
  // Reads what is there without blocking; false when the terminal is gone.
  bool read_available();

  int fd_;
  int wake_fd_;
  KeyDecoder decoder_;
  std::deque<Key> pending_;
};

}  // namespace conio
