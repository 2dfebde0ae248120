#pragma once
// How printing hears of an ending signal (a hangup, a kill) while it waits
// on a printer or the print service. The program that owns the terminal
// says where the signal is seen and how it ends the program; without one,
// nothing stops a wait but its deadline.
#include <functional>

namespace tagsmith {

struct StopSignal {
  // The ending signal received, or 0. Asked from the print job's helper
  // thread too.
  int (*received)() = nullptr;
  // Ends the wait as the program ends on that signal (throws the program's
  // own exception).
  std::function<void(int signal)> end;
  // Read end of a pipe a signal writes a byte to, for a wait to wake on.
  int (*wake_fd)() = nullptr;
  // Empties that pipe after a signal that ends nothing (SIGCONT).
  void (*drain)() = nullptr;

  int signal() const { return received != nullptr ? received() : 0; }
  // -1 without a pipe.
  int wake() const { return wake_fd != nullptr ? wake_fd() : -1; }
  // Calls `end` when an ending signal came; returns when none did.
  void end_if_signalled() const {
    if (const int sig = signal(); sig != 0 && end) end(sig);
  }
};

}  // namespace tagsmith
