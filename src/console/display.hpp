#pragma once
// The display adapter: shows the screen model on the terminal. It keeps its
// own copy of what the terminal shows, sends only what changed with the
// fewest bytes it finds, and hands each frame over in one write().
#include <array>
#include <cstdint>
#include <string>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace conio {

// What the terminal draws a cell in: colours as the terminal numbers them
// (-1 its own default), bold and blink.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool operator==(const Pen&) const = default;
};

class TerminalDisplay final : public Display {
 public:
  // Takes its sequences from the terminfo entry already loaded for the
  // terminal type `term`; writes on `fd`. `utf8`: glyphs in UTF-8, else
  // their ASCII stand-ins. Bracketed paste is turned on with the screen
  // where the terminal has it.
  TerminalDisplay(int fd, const std::string& term, bool utf8);

  void present(const Screen& screen) override;
  // What the terminal shows is no longer known (after a stop): the next
  // frame sets the terminal up again and draws everything.
  void redraw_all();
  // Gives the terminal back (modes, colours, cursor, main screen) in one
  // write; nothing more is drawn after it.
  void give_back();
  // The bytes give_back() sends, for a crash or a stop to send themselves.
  const std::string& leave_bytes() const { return leave_; }

 private:
  struct Shown {
    char32_t glyph = U' ';
    Pen pen;
    bool operator==(const Shown&) const = default;
  };

  Pen pen_for(std::uint8_t attr, bool colours_set) const;
  char32_t glyph_for(std::uint8_t byte) const;
  void set_pen(const Pen& pen);
  void move_to(int row, int column);
  std::string horizontal(int row, int from, int to) const;
  std::string vertical(int from, int to) const;
  void put_cell(int row, int column, const Shown& cell);
  void draw_row(int row, const std::array<Shown, kColumns>& want);
  bool show_size_notice(int width, int height);
  void clear_to(const Pen& pen);
  void flush();

  int fd_;
  bool utf8_;
  int colours_ = 0;
  bool back_colour_erase_ = false;
  bool skip_last_cell_ = false;  // writing it would scroll the screen
  std::string enter_, leave_;
  std::string clear_, erase_line_, reset_, bold_, blink_, bell_, cr_, down_, up_, left_, home_;

  std::string out_;
  bool entered_ = false;
  bool valid_ = false;  // shown_ is what the terminal shows
  std::array<std::array<Shown, kColumns>, kRows> shown_{};
  Pen pen_;
  bool pen_known_ = false;
  int row_ = 1, column_ = 1;
  bool cursor_known_ = false;
  unsigned beeps_ = 0;
  bool notice_ = false;
  int notice_width_ = 0, notice_height_ = 0;
  int width_ = 0, height_ = 0;  // the terminal's size at the last frame
};

}  // namespace conio
