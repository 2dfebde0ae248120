#pragma once
// The real terminal: /dev/tty in raw mode, its terminfo entry, and the two
// adapters over it, the display and the input.
#include <termios.h>

#include <memory>
#include <string>

#include "console/display.hpp"
#include "console/input.hpp"

namespace conio {

class Screen;

class Terminal {
 public:
  // Null, with the reason in `error`, when there is no terminal to draw on
  // or it cannot place the cursor.
  static std::unique_ptr<Terminal> open(std::string& error);
  ~Terminal();  // gives the terminal back as it was
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Display& display() { return *display_; }
  KeySource& keys() { return *input_; }
  // Leaves the screen's text on the terminal's own screen after exit.
  void keep_text_on_exit(const Screen& screen);

  Terminal() = default;

 private:
  bool start(std::string& error);

  int fd_ = -1;
  termios original_{};
  bool raw_ = false;
  bool utf8_ = false;
  bool terminfo_ = false;
  std::unique_ptr<TerminalDisplay> display_;
  std::unique_ptr<TerminalInput> input_;
  std::string kept_text_;
};

}  // namespace conio
