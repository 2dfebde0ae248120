#include "console/terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/cp437.hpp"
#include "console/curses_clear.hpp"
#include "console/extra_keys.hpp"
#include "console/key_decoder.hpp"
#include "console/screen.hpp"
#include "console/signals.hpp"

// After our own headers: curses defines macros such as scroll() and clear().
#include <curses.h>

namespace conio {
namespace {

// Consecutive wake-ups that find the terminal readable with nothing to read
// before it counts as ended: a closed terminal reads as readable forever.
constexpr int kMaxIdleWakeups = 8;

// DOS colour numbers run blue-green-red from bit 0, ANSI red-green-blue.
int ansi_colour(int dos) { return (dos & 8) | ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

std::string capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

// A curses cell showing a code page 437 byte.
cchar_t make_cell(std::uint8_t ch, unsigned attrs, int pair, bool utf8) {
  wchar_t glyph[2] = {0, 0};
  glyph[0] = utf8 ? static_cast<wchar_t>(cp437_glyph(ch)) : static_cast<wchar_t>(cp437_ascii(ch));
  cchar_t cc;
  setcchar(&cc, glyph, attrs, 0, &pair);
  return cc;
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
  ::tcgetattr(fd_, &original_);
  const int in_fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  in_ = in_fd >= 0 ? ::fdopen(in_fd, "r") : nullptr;
  out_ = ::fdopen(fd_, "w");
  if (in_ == nullptr || out_ == nullptr) {
    error = "cannot open the terminal";
    return false;
  }
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  // The size comes from the terminal itself, never from LINES/COLUMNS.
  use_env(FALSE);
  use_tioctl(TRUE);
  curses_ = newterm(nullptr, out_, in_);
  if (curses_ == nullptr) {
    const char* term = std::getenv("TERM");
    error = std::string("unknown terminal type '") + (term != nullptr ? term : "") + "'";
    return false;
  }
  set_term(curses_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  define_extra_keys();
  meta(stdscr, TRUE);
  set_escdelay(25);
  colours_ = has_colors();
  if (colours_) {
    start_color();
    use_default_colors();
    sixteen_ = COLORS >= 16;
  }
  pairs_.fill(-1);
  signals::set_crash_restore(
      fd_, original_,
      capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup"));
  return true;
}

Terminal::~Terminal() {
  signals::clear_crash_restore();
  if (curses_ != nullptr) {
    endwin();
    delscreen(curses_);
  }
  if (out_ != nullptr) std::fflush(out_);
  if (fd_ >= 0) {
    ::tcsetattr(fd_, TCSADRAIN, &original_);
    if (!kept_text_.empty()) {
      [[maybe_unused]] const auto ignored = ::write(fd_, kept_text_.data(), kept_text_.size());
    }
  }
  if (in_ != nullptr) std::fclose(in_);
  if (out_ != nullptr) {
    std::fclose(out_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
}

short Terminal::pair_for(int foreground, int background) {
  const int index = (background << 4) | foreground;
  if (pairs_[static_cast<std::size_t>(index)] < 0) {
    const int pair = alloc_pair(foreground, background);
    pairs_[static_cast<std::size_t>(index)] = pair < 0 ? 0 : pair;
  }
  return static_cast<short>(pairs_[static_cast<std::size_t>(index)]);
}

Terminal::Style Terminal::style_for(std::uint8_t attr, bool colours_set) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  attr_t attrs = (attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
  int pair = 0;
  const bool terminal_default = !colours_set && attr == kStartupAttribute;
  if (colours_ && !terminal_default) {
    if (sixteen_) {
      pair = pair_for(ansi_colour(fg), ansi_colour(bg));
    } else {
      pair = pair_for(ansi_colour(fg & 7), ansi_colour(bg));
      if ((fg & 8) != 0) attrs |= A_BOLD;
    }
  } else if (!colours_ && (fg & 8) != 0) {
    attrs |= A_BOLD;
  }
  return {static_cast<unsigned>(attrs), pair};
}

void Terminal::draw_cells(const Screen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.cell(column, row);
      const Style style = style_for(cell.attr, screen.colours_set());
      const cchar_t cc = make_cell(cell.ch, style.attrs, style.pair, utf8_);
      mvwadd_wch(stdscr, row - 1, column - 1, &cc);
    }
  }
}

// With the environment ignored, curses does not follow a resize by itself:
// take the size from the terminal.
void Terminal::sync_size() {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row != LINES || size.ws_col != COLS) resize_term(size.ws_row, size.ws_col);
}

void Terminal::present(const Screen& screen) {
  if (screen.beeps() != shown_beeps_) {
    // One bell however many came together: a burst of them is one sound.
    shown_beeps_ = screen.beeps();
    beep();
  }
  if (!redraw_all_ && screen.generation() == shown_generation_) return;
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  if (height < kRows || width < kColumns) {
    werase(stdscr);
    char notice[128];
    std::snprintf(notice, sizeof notice,
                  "Please make this terminal at least 80 x 25 (it is %d x %d).", width, height);
    mvwaddnstr(stdscr, 0, 0, notice, width);
    wrefresh(stdscr);
    shown_generation_ = ~std::uint64_t{0};
    redraw_all_ = true;
    return;
  }
  if (redraw_all_) {
    // One clear in the colour of the screen's blank cells, then only the
    // text: curses' own clear records the cleared cells without their
    // colour pair and so clears every row over again.
    const Style style = style_for(screen.cell(kColumns, kRows).attr, screen.colours_set());
    const cchar_t blank = make_cell(' ', style.attrs, style.pair, utf8_);
    wbkgrndset(stdscr, &blank);
    werase(stdscr);
    clearok(curscr, FALSE);
    clearok(newscr, FALSE);
    clearok(stdscr, FALSE);
    if (clear_terminal(curses_, out_, style.attrs, style.pair)) {
      // What the terminal now shows, for curses to compare against.
      wbkgrndset(curscr, &blank);
      werase(curscr);
    } else {
      clearok(curscr, TRUE);
    }
  }
  draw_cells(screen);
  wmove(stdscr, screen.row() - 1, screen.column() - 1);
  wrefresh(stdscr);
  shown_generation_ = screen.generation();
  redraw_all_ = false;
}

void Terminal::show(const Screen& screen) { present(screen); }

void Terminal::discard_typed() {
  flushinp();  // curses' own typeahead
  ::tcflush(fileno(in_), TCIFLUSH);
  pending_.clear();
}

bool Terminal::read_available() {
  bool got_any = false;
  wtimeout(stdscr, 0);
  for (;;) {
    wint_t ch = 0;
    const int status = wget_wch(stdscr, &ch);
    if (status == ERR) break;
    got_any = true;
    if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
      sync_size();
      redraw_all_ = true;
      continue;
    }
    const KeyBytes key = decode_key(status == KEY_CODE_YES, static_cast<std::uint32_t>(ch), utf8_);
    for (int i = 0; i < key.count; ++i) pending_.push_back(key.bytes[i]);
  }
  return got_any;
}

std::uint8_t Terminal::next_key_byte(const Screen& screen) {
  int idle = 0;
  for (;;) {
    if (!pending_.empty()) {
      const std::uint8_t byte = pending_.front();
      pending_.pop_front();
      return byte;
    }
    if (const int sig = signals::termination()) {
      throw InputEnded(sig == SIGHUP ? EndReason::hangup : EndReason::terminated);
    }
    if (signals::take_continued()) redraw_all_ = true;
    present(screen);
    if (read_available()) continue;

    pollfd fds[2] = {{fileno(in_), POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, signals::wake_fd() >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw InputEnded(EndReason::end_of_input);
    }
    if ((fds[1].revents & POLLIN) != 0) signals::drain_wake();
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      if (read_available()) continue;
      throw InputEnded(EndReason::hangup);
    }
    if ((fds[0].revents & POLLIN) != 0) {
      // Bytes that make no key (a stray byte, an unknown sequence) are
      // taken and dropped; only readable-with-nothing-there is an end.
      int waiting = 0;
      const bool bytes_came = ::ioctl(fileno(in_), FIONREAD, &waiting) == 0 && waiting > 0;
      if (read_available() || bytes_came) {
        idle = 0;
        continue;
      }
      if (++idle >= kMaxIdleWakeups) throw InputEnded(EndReason::end_of_input);
    }
  }
}

void Terminal::keep_text_on_exit(const Screen& screen) {
  kept_text_.clear();
  int last_row = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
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
