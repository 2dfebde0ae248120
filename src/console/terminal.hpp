#pragma once
// The real terminal: ncursesw on /dev/tty shows the screen model and turns
// what the user types into key bytes.
#include <termios.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/keys.hpp"

struct screen;  // ncurses' SCREEN

namespace conio {

class Terminal final : public KeySource {
 public:
  // Null, with the reason in `error`, when there is no terminal to draw on.
  static std::unique_ptr<Terminal> open(std::string& error);
  ~Terminal() override;  // gives the terminal back as it was
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::uint8_t next_key_byte(const Screen& screen) override;
  void show(const Screen& screen) override;
  void discard_typed() override;
  // Leaves the screen's text on the terminal's own screen after exit.
  void keep_text_on_exit(const Screen& screen);

  Terminal() = default;

 private:
  bool start(std::string& error);
  void present(const Screen& screen);
  void draw_cells(const Screen& screen);
  // Curses attributes and colour pair that show a DOS attribute.
  struct Style {
    unsigned attrs;
    int pair;
  };
  Style style_for(std::uint8_t attr, bool colours_set);
  bool read_available();
  void sync_size();
  short pair_for(int foreground, int background);

  int fd_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  ::screen* curses_ = nullptr;
  termios original_{};
  bool utf8_ = false;
  bool colours_ = false;
  bool sixteen_ = false;
  bool redraw_all_ = true;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  unsigned shown_beeps_ = 0;
  std::array<int, 256> pairs_{};
  std::deque<std::uint8_t> pending_;
  std::string kept_text_;
};

}  // namespace conio
