/*
 * Runs a program on a pseudo-terminal and feeds its output to a libvterm screen, so that tests can
 * type keys and look at cells. Output comes in only through pump, which appends it to transcript_
 * and passes it to the emulator; the screen queries therefore show what earlier waits have read.
 * Keys go the other way: libvterm encodes them, output_callback gathers the bytes in keys_out_ and
 * flush_keys writes them. wait_exit stores the end in status_, after which the pid is no longer
 * signalled.
 */
#include "e2e/harness/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "e2e/harness/child_process.hpp"
#include "e2e/harness/command.hpp"
#include "text/cp437.hpp"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> child_environment(const SessionOptions& options) {
  std::vector<std::string> env = usual_environment(options.cwd, options.lang);
  env.push_back("TERM=" + options.term);
  for (const auto& [name, value] : options.extra_env) env.emplace_back(name + "=").append(value);
  return env;
}

// The parent a job-control session gives the program, as a shell would be:
// it reports the program's pid, waits for it and ends the way it ended.
// Only async-signal-safe calls, as in any child between fork and exec.
[[noreturn]] void keep_program(pid_t program, int report) {
  // The pid must go out before close_range closes the pipe with everything else. A failed write
  // needs no handling here, as the constructor sees it as a short read.
  [[maybe_unused]] const auto sent = ::write(report, &program, sizeof program);
  ::close_range(0, ~0U, 0);
  // A hangup or a key such as Ctrl-C must not end this parent ahead of the program, or the
  // program's status would be lost.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU}) {
    ::signal(sig, SIG_IGN);
  }
  int raw = 0;
  // Without WUNTRACED this returns only when the program ends, so a program that is merely stopped
  // keeps its parent waiting.
  while (::waitpid(program, &raw, 0) < 0) {
    if (errno != EINTR) ::_exit(121);
  }
  if (WIFEXITED(raw)) ::_exit(WEXITSTATUS(raw));
  // Ending by the same signal lets reap see a signalled end as if the program were the test's own
  // child. The core limit of zero keeps this second death from dumping core too.
  const int sig = WTERMSIG(raw);
  struct rlimit no_core {};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::signal(sig, SIG_DFL);
  // A signal still blocked would stay pending after kill, and the exit code 120 would take its
  // place.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::kill(::getpid(), sig);
  ::_exit(120);
}

// Polls instead of blocking so that `between` can drain the terminal: a program stuck on a full
// pty would never get to its end. The first look comes before the deadline test, so even a timeout
// of zero finds a program that has ended. Nothing comes back both when time runs out and when
// waitpid fails.
std::optional<ExitStatus> reap(pid_t pid, Clock::time_point deadline,
                               const std::function<void()>& between) {
  for (;;) {
    int raw = 0;
    const pid_t got = ::waitpid(pid, &raw, WNOHANG);
    if (got == pid) return decode_wait_status(raw);
    if (got < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    between();
  }
}

// The lead byte tells how many bytes follow, and each of those adds six bits: C3 A9 starts as 3,
// then (3 << 6) | 0x29 gives 0xE9. Nothing is validated; a sequence cut off at the end yields the
// bits read so far.
std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t ch = b;
    if (b >= 0xF0) {
      extra = 3;
      ch = b & 0x07;
    } else if (b >= 0xE0) {
      extra = 2;
      ch = b & 0x0F;
    } else if (b >= 0xC0) {
      extra = 1;
      ch = b & 0x1F;
    }
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      ch = (ch << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(ch);
  }
  return out;
}

// ANSI and DOS colour numbers differ in the order of their red and blue bits.
int swap_red_blue(int n) { return (n & 0x0A) | ((n & 1) << 2) | ((n & 4) >> 2); }

}  // namespace

// Goes by the name alone, and a name that fits none of the cases, such as xterm, counts as 8
// colours. The number decides whether dos_attribute reads bold as brightness.
int terminal_colours(const std::string& term) {
  if (term.ends_with("-256color")) return 256;
  if (term.ends_with("-16color")) return 16;
  if (term == "dumb" || term == "vt100") return 0;
  return 8;
}

// Gives the DOS attribute byte, background in the high four bits. Bold ANSI red (1) on blue (4)
// with 8 colours: bold makes the foreground 9, the swap turns 9 into 12 and 4 into 1, and the
// result is 0x1C. A default colour has no number, so such a cell has no attribute.
std::optional<int> dos_attribute(const CellInfo& cell, int colours) {
  if (cell.fg.is_default || cell.bg.is_default || cell.fg.index < 0 || cell.bg.index < 0) {
    return std::nullopt;
  }
  int fg = cell.fg.index;
  const int bg = cell.bg.index;
  if (fg > 15 || bg > 7) return std::nullopt;  // not a colour this program uses
  // Below 16 colours bold is the only way to a bright foreground; from 16 on the index carries the
  // brightness itself and bold is left out.
  if (colours < 16 && cell.bold) fg |= 8;
  return (swap_red_blue(bg) << 4) | swap_red_blue(fg);
}

std::string describe(const ExitStatus& status) {
  if (status.exited) return "exit status " + std::to_string(status.code);
  if (status.signal != 0) {
    return "killed by signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) +
           ")";
  }
  return "unknown end";
}

std::string escaped(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Doubling the backslash keeps a printed \x1B distinct from an ESC byte, which comes out as
    // \x1B with a single one.
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------

PtySession::PtySession(SessionOptions options)
    : options_(std::move(options)), vt_(vterm_new(options_.rows, options_.columns), vterm_free) {
  if (!vt_) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_.get(), 1);
  // libvterm is given the address of this object, and below that of callbacks_, so a session must
  // stay where it was built.
  vterm_output_set_callback(vt_.get(), &PtySession::output_callback, this);
  screen_ = vterm_obtain_screen(vt_.get());
  // libvterm keeps an alternate screen only when asked to; without it the program's switch to one
  // would not be followed.
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &PtySession::settermprop;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);

  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error(std::string("pty: ") + std::strerror(errno));
  }
  const std::string slave_name = ::ptsname(master_);
  // The test keeps this end open until the destructor: termios_restored reads the modes through it
  // after the program has gone, and act_as_other_program writes to it.
  slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slave_name);
  // Size and modes are settled before the fork, so the program finds the right size at its first
  // query and before_ holds the modes it had no chance to change. The master is made non-blocking,
  // so a write that finds no room returns at once.
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
  ::tcgetattr(slave_, &before_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs is built before fork.
  std::vector<std::string> args = {options_.program};
  args.insert(args.end(), options_.args.begin(), options_.args.end());
  std::vector<std::string> env = child_environment(options_);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  const int given_fd4 = options_.fd4;
  const char* fd4_path = options_.fd4_path ? options_.fd4_path->c_str() : nullptr;
  const bool job_control = options_.job_control;
  // In a job-control session the program is a grandchild, whose pid fork does not tell this
  // process; it comes back through this pipe.
  int report[2] = {-1, -1};
  if (job_control && ::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    // Opening the slave as a session leader makes it the controlling terminal.
    const int tty = ::open(slave_name.c_str(), O_RDWR);
    if (tty < 0) ::_exit(124);
    ::ioctl(tty, TIOCSCTTY, 0);
    int printer = given_fd4;
    // A path takes precedence over a descriptor handed in.
    if (fd4_path != nullptr) printer = ::open(fd4_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd4_path != nullptr && printer < 0) ::_exit(123);
    // Out of the way of 0-2 before those are replaced.
    const int high_tty = ::fcntl(tty, F_DUPFD, 10);
    const int high_printer = printer >= 0 ? ::fcntl(printer, F_DUPFD, 10) : -1;
    if (high_tty < 0 || (printer >= 0 && high_printer < 0)) ::_exit(124);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(high_tty, fd);
    if (job_control) {
      // The process in between stays in the same session but in another group. That keeps the
      // program's group from being orphaned, and the kernel would not let a terminal stop signal
      // such as SIGTSTP stop an orphaned group.
      const pid_t program = ::fork();
      if (program < 0) ::_exit(122);
      if (program > 0) keep_program(program, report[1]);
      // A process group of its own, in the foreground of the terminal.
      ::setpgid(0, 0);
      // tcsetpgrp called from a background group raises SIGTTOU, which would stop the child right
      // here. The block lasts until exec_program empties the signal mask.
      sigset_t ttou;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
      ::tcsetpgrp(0, ::getpid());
    }
    put_on_descriptor_4(high_printer);
    exec_program(options_.program.c_str(), argv.data(), envp.data(), options_.cwd.c_str(),
                 options_.file_size_limit);
  }
  if (job_control) {
    ::close(report[1]);
    // The write end had to be closed here first: if the child fails before it reports, read then
    // gives 0 instead of waiting forever, and the size check below catches it.
    pid_t program = -1;
    ssize_t got = 0;
    while ((got = ::read(report[0], &program, sizeof program)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // From here on keeper_ is the process to wait for and pid_ the one to signal, since waitpid
    // works only on direct children.
    keeper_ = pid_;
    if (got != static_cast<ssize_t>(sizeof program) || program <= 0) {
      pid_ = -1;
      int raw = 0;
      ::waitpid(keeper_, &raw, 0);
      throw std::runtime_error("the program's parent did not start it");
    }
    pid_ = program;
  }
}

PtySession::~PtySession() {
  // With status_ set the program is already reaped and its pid may belong to another process.
  // Killing the program is enough in a job-control session too, as its parent ends after it;
  // SIGKILL also works on a stopped program.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(keeper_ > 0 ? keeper_ : pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

// Only gathers the bytes, because libvterm can call this in the middle of vterm_input_write; pump
// flushes them afterwards.
void PtySession::output_callback(const char* bytes, size_t len, void* user) {
  static_cast<PtySession*>(user)->keys_out_.append(bytes, len);
}

int PtySession::settermprop(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = val->boolean != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean != 0;
  return 1;
}

// Does one read of at most 8192 bytes and is true only when something arrived. Callers loop on it
// to drain the terminal, so a timeout, a closed master and a read error all have to give false.
bool PtySession::pump(std::chrono::milliseconds wait) {
  if (master_ < 0) return false;
  pollfd fd{master_, POLLIN, 0};
  const int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  char buf[8192];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) {
    // EIO once the program has gone and nobody else holds the terminal; a
    // hangup keeps reporting, so do not spin on it.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    ::poll(nullptr, 0, static_cast<int>(std::min<long>(wait.count(), 5)));
    return false;
  }
  transcript_.append(buf, static_cast<std::size_t>(n));
  vterm_input_write(vt_.get(), buf, static_cast<std::size_t>(n));
  flush_keys();  // answers to queries the program made
  return true;
}

void PtySession::flush_keys() {
  std::size_t done = 0;
  while (done < keys_out_.size() && master_ >= 0) {
    const ssize_t n = ::write(master_, keys_out_.data() + done, keys_out_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pump(1ms);
    } else {
      break;
    }
  }
  keys_out_.clear();
}

void PtySession::type(const std::string& utf8) {
  for (char32_t ch : decode_utf8(utf8)) vterm_keyboard_unichar(vt_.get(), ch, VTERM_MOD_NONE);
  flush_keys();
}

void PtySession::key(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vt_.get(), key, mod);
  flush_keys();
}

void PtySession::send_raw(const std::string& bytes) {
  keys_out_ += bytes;
  flush_keys();
}

// Bytes written at the slave side come out at the master, so the next pump takes them in just as
// if the program had printed them.
void PtySession::act_as_other_program(const std::string& bytes, const termios& modes) {
  ::tcsetattr(slave_, TCSANOW, &modes);
  if (::write(slave_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ADD_FAILURE() << "cannot write to the terminal";
  }
}

int PtySession::bells() const {
  return static_cast<int>(std::count(transcript_.begin(), transcript_.end(), '\a'));
}

void PtySession::resize(int columns, int rows) {
  // The emulator changes size first, so that what the program redraws on SIGWINCH lands on a grid
  // of the new size.
  vterm_set_size(vt_.get(), rows, columns);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
}

void PtySession::signal(int sig) {
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

void PtySession::close_master() {
  // Closing the master hangs up the terminal, as when its window is closed. The -1 then turns pump
  // into a no-op that returns false.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

Colour PtySession::resolve(const VTermColor& colour) const {
  Colour out;
  // This test comes first because libvterm marks a default colour with a flag that can accompany
  // an indexed or an RGB value.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    out.is_default = true;
    return out;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    out.index = colour.indexed.idx;
    return out;
  }
  out.red = colour.rgb.red;
  out.green = colour.rgb.green;
  out.blue = colour.rgb.blue;
  // An RGB colour equal to one of the first 16 palette entries also gets that entry's number, so
  // dos_attribute can use it. The first match wins; without one only red, green and blue are
  // filled in.
  VTermState* state = vterm_obtain_state(vt_.get());
  for (int i = 0; i < 16; ++i) {
    VTermColor palette;
    vterm_state_get_palette_color(state, i, &palette);
    vterm_state_convert_color_to_rgb(state, &palette);
    if (palette.rgb.red == out.red && palette.rgb.green == out.green &&
        palette.rgb.blue == out.blue) {
      out.index = i;
      break;
    }
  }
  return out;
}

CellInfo PtySession::cell(int column, int row) const {
  CellInfo info;
  // Columns and rows count from 1 here and from 0 in libvterm: column 10, row 23 becomes row 22,
  // column 9. A place off the screen gives an untouched CellInfo.
  VTermPos pos{row - 1, column - 1};
  VTermScreenCell cell{};
  if (vterm_screen_get_cell(screen_, pos, &cell) == 0) return info;
  info.ch = cell.chars[0];
  info.fg = resolve(cell.fg);
  info.bg = resolve(cell.bg);
  info.bold = cell.attrs.bold != 0;
  info.reverse = cell.attrs.reverse != 0;
  return info;
}

std::string PtySession::text(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    // A cell nothing was written to holds 0 and reads as a space, so erased and typed blanks
    // compare equal. `length` counts cells, not bytes.
    const char32_t ch = cell(c, row).ch;
    conio::append_utf8(out, ch == 0 ? U' ' : ch);
  }
  return out;
}

std::string PtySession::row_text(int row) const {
  std::string out = text(1, row, options_.columns);
  // Cells are at most as many as the columns; trailing blanks go.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::pair<int, int> PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
  return {pos.col + 1, pos.row + 1};
}

std::optional<int> PtySession::dos_attribute(int column, int row) const {
  // The qualified name is needed to reach the free function; a bare dos_attribute would find this
  // member.
  return testing_support::dos_attribute(cell(column, row), terminal_colours(options_.term));
}

std::string PtySession::dump() const {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vt_.get(), &rows, &cols);
  std::ostringstream out;
  const auto [cc, cr] = cursor();
  out << "screen " << cols << "x" << rows << ", cursor column " << cc << " row " << cr
      << (cursor_visible_ ? " (visible)" : " (hidden)")
      << (alt_screen_ ? ", alternate screen" : ", main screen") << "\n";
  for (int r = 1; r <= rows; ++r) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", r);
    out << label << row_text(r) << "\n";
  }
  const std::size_t tail = 600;
  const std::string last =
      transcript_.size() > tail ? transcript_.substr(transcript_.size() - tail) : transcript_;
  out << "last bytes from the program: " << escaped(last) << "\n";
  return out.str();
}

::testing::AssertionResult PtySession::wait_until(const std::function<bool()>& pred,
                                                  const std::string& what,
                                                  std::chrono::milliseconds timeout,
                                                  std::chrono::milliseconds quiet) {
  // The condition has to hold twice: once to start the quiet period and again when output has
  // stopped. A half-drawn frame can satisfy it for a moment; if the rest undoes it, the wait goes
  // on.
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (pred()) {
      // The display writes each frame at once, but the pty may hand it over
      // in pieces and a key may bring more than one: done when output stops.
      auto quiet_until = Clock::now() + quiet;
      while (Clock::now() < quiet_until) {
        // A remainder below one millisecond is cut to 0, and a poll of 0 would spin, hence the
        // floor of 1 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(quiet_until - Clock::now());
        if (pump(std::max(left, 1ms))) quiet_until = Clock::now() + quiet;
      }
      if (pred()) return ::testing::AssertionSuccess();
      continue;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cap of 50 ms has the condition tested again even without output, as it may depend on
    // something other than the screen.
    pump(std::clamp(left, 1ms, 50ms));
  }
  // The last pump may have brought what was awaited just as the time ran out.
  if (pred()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
         << dump();
}

::testing::AssertionResult PtySession::wait_text(int column, int row, const std::string& text,
                                                 std::chrono::milliseconds timeout) {
  // Counts characters because text() reads cells: an accented letter can take two bytes but fills
  // one cell.
  const int length = static_cast<int>(decode_utf8(text).size());
  return wait_until(
      [&] { return this->text(column, row, length) == text; },
      "\"" + text + "\" at column " + std::to_string(column) + " row " + std::to_string(row),
      timeout);
}

::testing::AssertionResult PtySession::wait_cursor(int column, int row,
                                                   std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        return cursor() == std::pair{column, row};
      },
      "the cursor at column " + std::to_string(column) + " row " + std::to_string(row), timeout);
}

::testing::AssertionResult PtySession::wait_screen(int column, int row, const std::string& text,
                                                   int cursor_column, int cursor_row,
                                                   std::chrono::milliseconds timeout) {
  // Text and cursor are tested in one condition so that they hold at the same moment; two waits in
  // a row could each pass on a different frame.
  const int length = static_cast<int>(decode_utf8(text).size());
  return wait_until(
      [&] {
        return this->text(column, row, length) == text &&
               cursor() == std::pair{cursor_column, cursor_row};
      },
      "\"" + text + "\" at column " + std::to_string(column) + " row " + std::to_string(row) +
          " with the cursor at column " + std::to_string(cursor_column) + " row " +
          std::to_string(cursor_row),
      timeout);
}

std::optional<ExitStatus> PtySession::wait_exit(std::chrono::milliseconds timeout) {
  // A process can be reaped only once, so later calls get the stored status. After a timeout
  // status_ stays empty and the wait can be repeated.
  if (status_) return status_;
  status_ = reap(keeper_ > 0 ? keeper_ : pid_, Clock::now() + timeout, [this] {
    // With the master closed pump returns at once, and the bare poll serves as the pause that
    // keeps reap from spinning.
    if (!pump(10ms) && master_ < 0) ::poll(nullptr, 0, 10);
  });
  // What the program wrote last is still in the pty.
  if (status_) {
    while (pump(10ms)) {
    }
  }
  return status_;
}

::testing::AssertionResult PtySession::exits_with(int code, std::chrono::milliseconds timeout) {
  const auto status = wait_exit(timeout);
  if (!status) {
    return ::testing::AssertionFailure()
           << "the program did not end within " << timeout.count() << " ms\n"
           << dump();
  }
  // An end by signal fails for any `code`, since `exited` must be set as well.
  if (status->exited && status->code == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected exit status " << code << ", got " << describe(*status) << "\n"
         << dump();
}

::testing::AssertionResult PtySession::termios_restored() const {
  struct termios after {};
  if (::tcgetattr(slave_, &after) != 0) {
    return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
  }
  // Gathers each difference instead of stopping at the first. Echo left off, for example, reads as
  // c_lflag was 0x8a3b is 0x8a33.
  std::ostringstream diff;
  auto field = [&](const char* name, unsigned long was, unsigned long is) {
    if (was != is)
      diff << name << " was 0x" << std::hex << was << " is 0x" << is << std::dec << "; ";
  };
  field("c_iflag", before_.c_iflag, after.c_iflag);
  field("c_oflag", before_.c_oflag, after.c_oflag);
  field("c_cflag", before_.c_cflag, after.c_cflag);
  field("c_lflag", before_.c_lflag, after.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    if (before_.c_cc[i] != after.c_cc[i]) {
      // Control characters are unsigned char and would go into the stream as raw bytes without the
      // conversion to int.
      diff << "c_cc[" << i << "] was " << int{before_.c_cc[i]} << " is " << int{after.c_cc[i]}
           << "; ";
    }
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal modes not restored: " << diff.str();
}

::testing::AssertionResult PtySession::pen_is_default() const {
  // The pen is what the next printed character would look like, not what the cells show, so a
  // colour left on is found even when the screen looks right.
  VTermState* state = vterm_obtain_state(vt_.get());
  std::ostringstream diff;
  VTermValue value{};
  for (const auto& [attr, name] :
       {std::pair{VTERM_ATTR_BOLD, "bold"}, std::pair{VTERM_ATTR_ITALIC, "italic"},
        std::pair{VTERM_ATTR_BLINK, "blink"}, std::pair{VTERM_ATTR_REVERSE, "reverse"}}) {
    if (vterm_state_get_penattr(state, attr, &value) != 0 && value.boolean != 0) {
      diff << name << " on; ";
    }
  }
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value) != 0 && value.number != 0) {
    diff << "underline on; ";
  }
  if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value) != 0 &&
      !VTERM_COLOR_IS_DEFAULT_FG(&value.color)) {
    diff << "foreground not the default; ";
  }
  if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value) != 0 &&
      !VTERM_COLOR_IS_DEFAULT_BG(&value.color)) {
    diff << "background not the default; ";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal pen left changed: " << diff.str();
}

bool PtySession::stopped() const {
  if (pid_ <= 0 || status_) return false;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The state follows the command name, which is in parentheses.
  const auto close = stat.rfind(')');
  // For "42 (my) app) T 1" the last parenthesis is at 11 and the state at 13; searching from the
  // front would stop inside the name. A process that is gone leaves the text empty, which counts
  // as not stopped.
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state == 'T' || state == 't';
}

::testing::AssertionResult PtySession::wait_stopped(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (stopped()) {
      // Output written before the stop may still be in the pty; reading until 20 ms pass in
      // silence brings the screen up to date.
      while (pump(20ms)) {
      }
      return ::testing::AssertionSuccess();
    }
    pump(10ms);
  }
  return ::testing::AssertionFailure()
         << "the program did not stop within " << timeout.count() << " ms\n"
         << dump();
}

// ---------------------------------------------------------------------------

CommandResult run_detached(const SessionOptions& options, std::chrono::milliseconds timeout) {
  // Runs the session's program with no terminal at all. stdin_path stays empty, so input comes
  // from /dev/null; the screen size, job control and descriptor 4 are not carried over, while TERM
  // still is.
  Command command;
  command.program = options.program;
  command.args = options.args;
  command.cwd = options.cwd;
  command.lang = options.lang;
  command.env = {"TERM=" + options.term};
  for (const auto& [name, value] : options.extra_env)
    command.env.emplace_back(name + "=").append(value);
  command.file_size_limit = options.file_size_limit;
  return run_command(command, timeout);
}

}  // namespace testing_support
