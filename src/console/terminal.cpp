/*
 * Takes over /dev/tty for a full-screen program and gives it back on exit, on a stop and, through
 * the signals module, on a crash. start() loads terminfo before it asks for the key sequences and
 * builds the two adapters, and fills the file-level copies of the modes and leave bytes before it
 * installs the handlers that read them. The destructor removes the handlers first, then lets the
 * display, the modes and the descriptor go.
 */
#include "console/terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/extra_keys.hpp"
#include "console/screen.hpp"
#include "console/signals.hpp"
#include "console/terminfo.hpp"
#include "platform/settings.hpp"
#include "text/cp437.hpp"
#include "text/locale.hpp"

namespace conio {
namespace {

// What a stop signal needs to give the terminal back and take it again,
// set before the handler is installed.
int g_fd = -1;
// A signal handler gets no object, so these are copies outside Terminal; there is one set, which
// serves one open Terminal at a time.
termios g_original{};
termios g_raw{};
// A fixed buffer, so that the stop handler needs no allocation; leave bytes past 256 are cut.
char g_leave[256];
std::size_t g_leave_length = 0;
// Made once and left open when a Terminal goes, so a later one uses it again.
int g_resize_pipe[2] = {-1, -1};

void on_resize(int) {
  // The interrupted code may be about to read errno, which write can change. The pipe does not
  // block: when it is full the byte is lost, but a wake-up is already waiting.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto ignored = ::write(g_resize_pipe[1], &byte, 1);
  errno = saved;
}

// A stop (a kill -TSTP; Ctrl-Z is a key here) hands the terminal to the
// shell as it was; the continue signal then has the whole screen drawn
// again, modes and all.
void on_stop(int) {
  const int saved = errno;
  if (g_fd >= 0) {
    [[maybe_unused]] const auto ignored = ::write(g_fd, g_leave, g_leave_length);
    ::tcsetattr(g_fd, TCSADRAIN, &g_original);
  }
  // With the default action back and the signal unblocked, raise really stops the process here; it
  // returns after the continue signal.
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGTSTP, on_stop);
  if (g_fd >= 0) ::tcsetattr(g_fd, TCSADRAIN, &g_raw);
  errno = saved;
}

// Raw mode: Ctrl-C and Ctrl-Z arrive as key bytes, nothing is echoed, and
// output goes out as it is written.
termios raw_modes(termios t) {
  // Without ICRNL, Enter arrives as a carriage return, and without IXON, Ctrl-S and Ctrl-Q arrive
  // as keys.
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  // A read waits for at least one byte, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  auto terminal = std::make_unique<Terminal>();
  if (!terminal->start(error)) return nullptr;
  return terminal;
}

bool Terminal::start(std::string& error) {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0 || ::isatty(fd_) == 0) {
    error = std::string("no terminal to draw on (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  const char* term = std::getenv(tagsmith::settings::kTerminalVariable);
  const std::string name = term != nullptr ? term : "";
  std::string ignored;
  if (!terminfo::load(nullptr, fd_, ignored)) {
    error = "unknown terminal type '" + name + "'";
    return false;
  }
  // Noted at once, so that the destructor unloads the entry even if a later step fails.
  terminfo_ = true;
  if (terminfo::text("cup").empty()) {
    error = "terminal type '" + name + "' cannot place the cursor";
    return false;
  }
  utf8_ = tagsmith::text::utf8_locale();

  ::tcgetattr(fd_, &original_);
  g_original = original_;
  g_raw = raw_modes(original_);
  ::tcsetattr(fd_, TCSADRAIN, &g_raw);
  raw_ = true;

  if (g_resize_pipe[0] < 0 && ::pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe the program still runs: the input gets -1 as its wake descriptor and no
    // SIGWINCH handler is installed.
    g_resize_pipe[0] = g_resize_pipe[1] = -1;
  }
  display_ = std::make_unique<TerminalDisplay>(fd_, name, utf8_);
  input_ =
      std::make_unique<TerminalInput>(fd_, g_resize_pipe[0], KeyDecoder(key_sequences(), utf8_));
  const std::string& leave = display_->leave_bytes();
  g_leave_length = std::min(leave.size(), sizeof g_leave);
  std::memcpy(g_leave, leave.data(), g_leave_length);
  g_fd = fd_;
  signals::set_crash_restore(fd_, original_, leave);
  signals::handle(SIGTSTP, on_stop);
  if (g_resize_pipe[1] >= 0) signals::handle(SIGWINCH, on_resize);
  return true;
}

Terminal::~Terminal() {
  signals::clear_crash_restore();
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
  // Also runs after a start() that failed halfway, so the steps below check what was taken. The
  // kept text goes out after the display has given the screen back and the old modes are set, or
  // it would be lost with the program's own screen.
  g_fd = -1;
  if (display_) display_->give_back();
  input_.reset();
  display_.reset();
  if (raw_) ::tcsetattr(fd_, TCSADRAIN, &original_);
  if (fd_ >= 0 && !kept_text_.empty()) {
    [[maybe_unused]] const auto ignored = ::write(fd_, kept_text_.data(), kept_text_.size());
  }
  if (terminfo_) terminfo::unload();
  if (fd_ >= 0) ::close(fd_);
}

void Terminal::keep_text_on_exit(const Screen& screen) {
  kept_text_.clear();
  int last_row = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // A zero byte counts as blank, like a space. Blank rows below the last text are dropped and
      // those between are kept: text in rows 1 and 3 gives three lines.
      if (screen.cell(column, row).ch != ' ' && screen.cell(column, row).ch != 0) last_row = row;
    }
  }
  for (int row = 1; row <= last_row; ++row) {
    int end = kColumns;
    while (end > 0 && (screen.cell(end, row).ch == ' ' || screen.cell(end, row).ch == 0)) --end;
    for (int column = 1; column <= end; ++column) {
      const std::uint8_t byte = screen.cell(column, row).ch;
      if (utf8_) {
        append_utf8(kept_text_, cp437_glyph(byte));
      } else {
        kept_text_.push_back(cp437_ascii(byte));
      }
    }
    kept_text_ += "\r\n";
  }
}

}  // namespace conio
