/*
 * Turns terminal bytes into keys and waits for them without losing signals or resizes. next_key()
 * hands out pending_ first; when that is empty it checks for termination, feeds the decoder
 * through read_available(), and sleeps in poll() until bytes, a wake-up or the escape delay. It
 * returns nothing when the screen needs showing, and throws InputEnded when input is over.
 */
#include "console/input.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "console/signals.hpp"

namespace conio {
namespace {

// How long an Esc waits for the rest of a key sequence.
constexpr int kEscapeDelayMs = 25;

void drain(int fd) {
  char buf[64];
  // Reads until nothing is left, so the descriptor must be non-blocking; -1 is skipped.
  while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace

TerminalInput::TerminalInput(int fd, int wake_fd, KeyDecoder decoder)
    : fd_(fd), wake_fd_(wake_fd), decoder_(std::move(decoder)) {}

bool TerminalInput::read_available() {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // Polling before each read keeps the read from blocking.
    if (::poll(&p, 1, 0) <= 0) return true;
    if ((p.revents & POLLIN) == 0) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    char buf[512];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    decoder_.feed(buf, static_cast<std::size_t>(n));
  }
}

std::optional<Key> TerminalInput::next_key() {
  for (;;) {
    if (!pending_.empty()) {
      const Key key = pending_.front();
      pending_.pop_front();
      return key;
    }
    if (const int sig = signals::termination()) {
      throw InputEnded(sig == SIGHUP ? EndReason::hangup : EndReason::terminated);
    }
    const bool open = read_available();
    decoder_.decode(false, pending_);
    if (!pending_.empty()) continue;
    if (!open) {
      // No more bytes can come, so a held Esc or partial sequence is settled now and its keys are
      // delivered before the hangup.
      decoder_.decode(true, pending_);
      if (!pending_.empty()) continue;
      throw InputEnded(EndReason::hangup);
    }

    pollfd fds[3] = {{fd_, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Bytes held that may start a longer key wait only the escape delay.
    const int timeout = decoder_.holding() ? kEscapeDelayMs : -1;
    const int ready = ::poll(fds, 3, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw InputEnded(EndReason::end_of_input);
    }
    if (ready == 0) {
      // Only a wait with bytes held can time out: a lone Esc becomes a key here.
      decoder_.decode(true, pending_);
      continue;
    }
    bool woken = false;
    if ((fds[1].revents & POLLIN) != 0) {
      signals::drain_wake();
      woken = true;
    }
    if ((fds[2].revents & POLLIN) != 0) {
      drain(wake_fd_);
      woken = true;
    }
    // The screen may need showing again (a resize, a return from a stop).
    if (woken && signals::termination() == 0) return std::nullopt;
  }
}

bool TerminalInput::key_waiting() {
  if (!pending_.empty()) return true;
  pollfd p{fd_, POLLIN, 0};
  // Unread bytes count even if they turn out to make no key.
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void TerminalInput::discard_typed() {
  ::tcflush(fd_, TCIFLUSH);
  // Typed input can wait in the kernel's queue, in pending_ and in the decoder, so all three are
  // emptied.
  pending_.clear();
  decoder_.clear();
}

}  // namespace conio
