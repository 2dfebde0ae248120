/*
 * Turns signals into state that ordinary code can poll. The termination and continue handlers set
 * a flag and write a byte to a pipe, whose read end wake_fd() gives out and drain_wake() empties.
 * The crash handler instead sends the stored bytes and modes to the terminal, then lets the signal
 * take its default action.
 */
#include "console/signals.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace conio::signals {
namespace {

volatile std::sig_atomic_t g_termination = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_pipe[2] = {-1, -1};

// Crash restore state, written once before any crash can need it.
int g_tty_fd = -1;
bool g_have_termios = false;
struct termios g_termios {};
char g_restore[512];
std::size_t g_restore_length = 0;

void wake() {
  const int saved = errno;
  // The handler may interrupt code that is about to read errno, and write() can change it.
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(g_pipe[1], &byte, 1);
  }
  errno = saved;
}

void on_termination(int sig) {
  // The first signal is kept; later ones wake the waiter without replacing it.
  if (g_termination == 0) g_termination = sig;
  wake();
}

void on_continue(int) {
  g_continued = 1;
  wake();
}

void on_crash(int sig) {
  if (g_tty_fd >= 0) {
    if (g_restore_length > 0) {
      [[maybe_unused]] const auto ignored = ::write(g_tty_fd, g_restore, g_restore_length);
    }
    if (g_have_termios) ::tcsetattr(g_tty_fd, TCSANOW, &g_termios);
  }
  // With the default action back, the signal raised again ends the process as that signal would
  // have.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read or poll must wake up
  ::sigaction(sig, &action, nullptr);
}

void install() {
  // Non-blocking matters at both ends: a handler cannot stall on a full pipe, and drain_wake()
  // stops once the pipe is empty. A repeated call keeps the pipe it has.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
  }
  // Every signal whose default action ends the process: the program ends
  // as after a hangup, with the terminal given back and status 1.
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGPWR, SIGIO, SIGSTKFLT}) {
    handle(sig, on_termination);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, on_termination);
  handle(SIGCONT, on_continue);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) handle(sig, on_crash);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int wake_fd() { return g_pipe[0]; }
int termination() { return g_termination; }

bool take_continued() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

void drain_wake() {
  char buf[64];
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

void set_crash_restore(int tty_fd, const termios& original, const std::string& bytes) {
  // The descriptor is withdrawn first and set last, because on_crash leaves the terminal alone
  // while it is -1.
  g_tty_fd = -1;
  g_termios = original;
  g_have_termios = true;
  g_restore_length = std::min(bytes.size(), sizeof g_restore);
  std::memcpy(g_restore, bytes.data(), g_restore_length);
  g_tty_fd = tty_fd;
}

void clear_crash_restore() { g_tty_fd = -1; }

}  // namespace conio::signals
