#pragma once
// A real program on a new pseudo-terminal, its output read by libvterm.
//
// Positions in this interface are 1-based (column, row), as the program
// places its text; the conversion to libvterm's 0-based cells happens inside.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace testing_support {

using namespace std::chrono_literals;

struct SessionOptions {
  std::string program;
  std::vector<std::string> args;
  std::string cwd;  // working directory; also HOME
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  // Added to the environment, which is otherwise PATH, HOME, TERM, LANG and
  // the sanitizer options of this process.
  std::vector<std::pair<std::string, std::string>> extra_env;
  // Descriptor 4 of the child: a file opened for writing (created or
  // emptied), or a descriptor of ours duplicated onto it. Neither: closed.
  std::optional<std::string> fd4_path;
  int fd4 = -1;
  // Runs the program under a small shell-like parent in its session, in a
  // process group of its own that owns the terminal. Without such a parent
  // the kernel discards stop signals (SIGTSTP) sent to the program, as it
  // does for any process group with no parent in its session. pid() is the
  // program's; its exit status is reported as usual.
  bool job_control = false;
  // A file size limit (RLIMIT_FSIZE, bytes) for the program: writes past it
  // fail, and raise SIGXFSZ unless the program ignores it.
  std::optional<rlim_t> file_size_limit;
};

// A colour as libvterm reports it, resolved to a palette index.
struct Colour {
  bool is_default = false;
  int index = -1;  // 0-255 when known (an RGB colour matched to the palette)
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct CellInfo {
  char32_t ch = 0;  // 0 for an empty cell
  Colour fg;
  Colour bg;
  bool bold = false;
  bool reverse = false;
};

// Number of colours the program will find in terminfo for this TERM.
int terminal_colours(const std::string& term);

// The DOS attribute (foreground bits 0-3, background bits 4-6) that the
// program drew this cell in: ANSI order is swapped back to DOS order, and
// on an 8-colour terminal a bold foreground is the bright one. Empty when a
// colour is the terminal's default (the start-up attribute).
std::optional<int> dos_attribute(const CellInfo& cell, int colours);

struct ExitStatus {
  bool exited = false;
  int code = -1;   // when exited
  int signal = 0;  // when killed by a signal
};
std::string describe(const ExitStatus& status);

class PtySession {
 public:
  explicit PtySession(SessionOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  const SessionOptions& options() const { return options_; }

  // Screen as the terminal shows it now.
  CellInfo cell(int column, int row) const;
  std::string text(int column, int row, int length) const;  // UTF-8
  std::string row_text(int row) const;                      // trailing blanks trimmed
  std::pair<int, int> cursor() const;                       // (column, row)
  bool cursor_visible() const { return cursor_visible_; }
  bool alt_screen() const { return alt_screen_; }
  std::optional<int> dos_attribute(int column, int row) const;
  std::string dump() const;
  const std::string& transcript() const { return transcript_; }

  // Keys, encoded by the terminal as its current modes say.
  void type(const std::string& utf8);
  void key(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void enter() { key(VTERM_KEY_ENTER); }
  void send_raw(const std::string& bytes);
  // Text as a terminal in bracketed-paste mode sends a paste of it.
  void paste(const std::string& bytes) { send_raw("\x1b[200~" + bytes + "\x1b[201~"); }
  // Another program on the same terminal (the user's shell while the
  // program is stopped): writes `bytes` to it and sets its modes to `modes`.
  void act_as_other_program(const std::string& bytes, const termios& modes);
  // BEL bytes the program has sent so far.
  int bells() const;

  void resize(int columns, int rows);
  void signal(int sig);
  void close_master();

  // Reads output until `pred` holds and the program has then been quiet for
  // `quiet`; fails with a dump of the screen after `timeout`.
  ::testing::AssertionResult wait_until(const std::function<bool()>& pred, const std::string& what,
                                        std::chrono::milliseconds timeout = 5s,
                                        std::chrono::milliseconds quiet = 40ms);
  ::testing::AssertionResult wait_text(int column, int row, const std::string& text,
                                       std::chrono::milliseconds timeout = 5s);
  ::testing::AssertionResult wait_cursor(int column, int row,
                                         std::chrono::milliseconds timeout = 5s);
  // Text at its place and the cursor where the screen leaves it: the frame is whole.
  ::testing::AssertionResult wait_screen(int column, int row, const std::string& text,
                                         int cursor_column, int cursor_row,
                                         std::chrono::milliseconds timeout = 5s);

  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds timeout = 5s);
  ::testing::AssertionResult exits_with(int code, std::chrono::milliseconds timeout = 5s);

  // The pty's modes now against those it had before the program started.
  ::testing::AssertionResult termios_restored() const;
  const termios& modes_before() const { return before_; }

  // The terminal's current pen (what the next character would be drawn in)
  // has the default colours and no attributes.
  ::testing::AssertionResult pen_is_default() const;

  // The program is stopped by a signal (job control), reading output while
  // waiting for it.
  bool stopped() const;
  ::testing::AssertionResult wait_stopped(std::chrono::milliseconds timeout = 5s);

 private:
  // One read of the master, waiting at most `wait`; false when nothing came.
  bool pump(std::chrono::milliseconds wait);
  void flush_keys();
  static void output_callback(const char* bytes, size_t len, void* user);
  static int settermprop(VTermProp prop, VTermValue* val, void* user);
  Colour resolve(const VTermColor& colour) const;

  SessionOptions options_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after exit
  pid_t pid_ = -1;
  pid_t keeper_ = -1;  // the parent of the program when job_control is on
  std::optional<ExitStatus> status_;
  struct termios before_ {};
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::string keys_out_;
  std::string transcript_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
};

struct CommandResult;
// The session's program with no terminal at all (run_command): a new
// session, standard input empty, its output captured.
CommandResult run_detached(const SessionOptions& options, std::chrono::milliseconds timeout = 5s);

// Printable form of bytes for failure messages.
std::string escaped(const std::string& bytes);

}  // namespace testing_support
