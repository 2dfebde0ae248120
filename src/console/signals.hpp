#pragma once
#include <termios.h>

#include <string>

namespace conio::signals {

// Hangup, termination and every other signal whose default action ends the
// process become a flag and a wake-up byte on a pipe, so a key wait can end
// cleanly; SIGPIPE and SIGXFSZ are ignored so that a
// failed write is an error result; crash signals give the terminal back
// before the program dies.
void install();

// Puts a handler in place without SA_RESTART, so that a blocked read or
// poll wakes up when the signal comes.
void handle(int sig, void (*handler)(int));

int wake_fd();          // read end of the wake-up pipe
int termination();      // the hangup or termination signal received, or 0
bool take_continued();  // true once after each SIGCONT
void drain_wake();

// What the crash handler writes to the terminal and how it resets its modes.
void set_crash_restore(int tty_fd, const termios& original, const std::string& bytes);
void clear_crash_restore();

}  // namespace conio::signals
