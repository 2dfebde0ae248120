/*
 * Works out the bytes that take the terminal from what it shows to what the Screen holds.
 * present() checks the terminal's size, turns cells into glyphs and pens, clears when shown_ no
 * longer holds, then has draw_row() compare rows with shown_ and put_cell() send the differences.
 * Bytes gather in out_ until flush() writes them. pen_, row_, column_ and shown_ describe the
 * terminal as it will be once out_ is sent, so code that adds to out_ must update them or mark
 * them unknown.
 */
#include "console/display.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "console/signals.hpp"
#include "console/terminfo.hpp"
#include "text/cp437.hpp"

namespace conio {
namespace {

// DOS colour numbers run blue-green-red from bit 0, ANSI red-green-blue.
int ansi_colour(int dos) { return (dos & 8) | ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

// The cheaper of a parameterised move and repeating its one-step form.
std::string steps(const char* param_name, const std::string& one, int count) {
  std::string best = terminfo::param(param_name, count);
  // A tie keeps the parameterised form: with a one-byte step against a four-byte sequence, three
  // steps are repeated but four are not.
  if (!one.empty() &&
      (best.empty() || one.size() * static_cast<std::size_t>(count) < best.size())) {
    best.clear();
    for (int i = 0; i < count; ++i) best += one;
  }
  return best;
}

// A candidate wins when it exists and is shorter.
void keep_shorter(std::string& best, bool& have, std::string candidate, bool possible = true) {
  if (!possible) return;
  // `have` tells "nothing found yet" from an empty best, which would otherwise beat every
  // candidate.
  if (!have || candidate.size() < best.size()) {
    best = std::move(candidate);
    have = true;
  }
}

// Terminal types known to take the xterm bracketed-paste mode whose
// terminfo entry does not say so.
bool paste_by_name(const std::string& term) {
  for (const char* prefix : {"xterm", "screen", "tmux", "rxvt"}) {
    if (term.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, const std::string& term, bool utf8)
    : fd_(fd), utf8_(utf8) {
  const bool has_colours = !terminfo::text("setaf").empty() && !terminfo::text("setab").empty();
  colours_ = has_colours ? terminfo::number("colors") : 0;
  // ansi_colour() gives numbers up to 7 even for the dim colours, so a terminal with fewer than 8
  // is drawn without colour.
  if (colours_ < 8) colours_ = 0;
  back_colour_erase_ = terminfo::flag("bce");
  // With xenl the wrap waits for the next character, so the last cell can be written without a
  // scroll.
  skip_last_cell_ = terminfo::flag("am") && !terminfo::flag("xenl");
  clear_ = terminfo::text("clear");
  erase_line_ = terminfo::text("el");
  reset_ = terminfo::text("sgr0");
  bold_ = terminfo::text("bold");
  blink_ = terminfo::text("blink");
  bell_ = terminfo::text("bel");
  if (bell_.empty()) bell_ = "\a";
  cr_ = terminfo::text("cr");
  if (cr_.empty()) cr_ = "\r";
  down_ = terminfo::text("cud1");
  up_ = terminfo::text("cuu1");
  left_ = terminfo::text("cub1");
  home_ = terminfo::text("home");

  std::string paste_on = terminfo::text("BE");
  std::string paste_off = terminfo::text("BD");
  if (paste_on.empty() && paste_by_name(term)) {
    paste_on = "\033[?2004h";
    paste_off = "\033[?2004l";
  }
  enter_ = terminfo::text("smcup") + terminfo::text("smkx") + paste_on;
  // Built now because leave_bytes() hands it out for use in a crash. The main screen comes back
  // last, after the modes are undone.
  leave_ = reset_ + terminfo::text("cnorm") + terminfo::text("rmkx") + paste_off +
           terminfo::text("rmcup");
}

Pen TerminalDisplay::pen_for(std::uint8_t attr, bool colours_set) const {
  Pen pen;
  pen.blink = (attr & 0x80) != 0;
  // The start-up attribute is the terminal's own default colours.
  if (!colours_set && attr == kStartupAttribute) return pen;
  // Bits 0-3 are the foreground, 4-6 the background, 7 blink. For 0x1E, 16 colours give fg 11 and
  // bg 4; with 8 colours the bright bit becomes bold, so fg is 3 and bold is set.
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (colours_ >= 16) {
    pen.fg = ansi_colour(fg);
    pen.bg = ansi_colour(bg);
  } else if (colours_ > 0) {
    pen.fg = ansi_colour(fg & 7);
    pen.bg = ansi_colour(bg);
    pen.bold = (fg & 8) != 0;
  } else {
    pen.bold = (fg & 8) != 0;
  }
  return pen;
}

char32_t TerminalDisplay::glyph_for(std::uint8_t byte) const {
  return utf8_ ? cp437_glyph(byte) : static_cast<char32_t>(cp437_ascii(byte));
}

void TerminalDisplay::set_pen(const Pen& pen) {
  if (pen_known_ && pen_ == pen) return;
  // Bold, blink and a set colour are taken off only by a full reset, as is a pen that is not
  // known.
  const bool reset = !pen_known_ || (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) ||
                     (pen_.fg >= 0 && pen.fg < 0) || (pen_.bg >= 0 && pen.bg < 0);
  if (reset) {
    out_ += reset_;
    // The reset drops everything, so what the new pen shares with the old is sent again: bold red
    // to plain red sends the reset and then red. It also means -1 never reaches setaf or setab
    // below.
    pen_ = Pen{};
  }
  if (pen.bold && !pen_.bold) out_ += bold_;
  if (pen.blink && !pen_.blink) out_ += blink_;
  if (pen.fg != pen_.fg) out_ += terminfo::param("setaf", pen.fg);
  if (pen.bg != pen_.bg) out_ += terminfo::param("setab", pen.bg);
  pen_ = pen;
  pen_known_ = true;
}

// Bytes that take the cursor along `row` from column `from` to `to`.
std::string TerminalDisplay::horizontal(int row, int from, int to) const {
  // Columns count from 1 here and from 0 in terminfo, hence the `to - 1` for hpa. A result holding
  // a NUL means no way was found.
  if (from == to) return {};
  std::string best;
  bool have = false;
  keep_shorter(best, have, terminfo::param("hpa", to - 1), !terminfo::text("hpa").empty());
  if (to > from) {
    keep_shorter(best, have, terminfo::param("cuf", to - from), !terminfo::text("cuf").empty());
    // Writing again what the cells already show, in the pen they have.
    std::string same;
    // Rewriting is right only if each cell passed over has the current pen and a known glyph. Two
    // ASCII letters cost two bytes, often less than a cursor sequence.
    bool possible = pen_known_;
    for (int c = from; possible && c < to; ++c) {
      const Shown& cell = shown_[row - 1][c - 1];
      possible = cell.pen == pen_ && cell.glyph != U'\0';
      append_utf8(same, cell.glyph);
    }
    keep_shorter(best, have, same, possible);
  } else {
    keep_shorter(best, have, steps("cub", left_, from - to),
                 !left_.empty() || !terminfo::text("cub").empty());
  }
  if (to == 1) {
    keep_shorter(best, have, cr_);
  } else if (to < from) {
    // This recurses once at most: from column 1 the target lies to the right, and that branch does
    // not call itself.
    keep_shorter(best, have, cr_ + horizontal(row, 1, to));
  }
  return have ? best : std::string(1, '\0');
}

std::string TerminalDisplay::vertical(int from, int to) const {
  if (from == to) return {};
  std::string best;
  bool have = false;
  keep_shorter(best, have, terminfo::param("vpa", to - 1), !terminfo::text("vpa").empty());
  if (to > from) {
    keep_shorter(best, have, steps("cud", down_, to - from),
                 !down_.empty() || !terminfo::text("cud").empty());
  } else {
    keep_shorter(best, have, steps("cuu", up_, from - to),
                 !up_.empty() || !terminfo::text("cuu").empty());
  }
  return have ? best : std::string(1, '\0');
}

void TerminalDisplay::move_to(int row, int column) {
  if (cursor_known_ && row == row_ && column == column_) return;
  std::string best = terminfo::param("cup", row - 1, column - 1);
  if (row == 1 && column == 1 && !home_.empty() && home_.size() < best.size()) best = home_;
  // Relative moves count from the present position, so without one only the absolute forms above
  // will do.
  if (cursor_known_) {
    const std::string v = vertical(row_, row);
    const std::string h = horizontal(row, column_, column);
    // A NUL marks a move this terminal cannot make that way.
    const bool possible = v.find('\0') == std::string::npos && h.find('\0') == std::string::npos;
    // The vertical part goes first, since horizontal() may rewrite cells of the target row.
    if (possible && v.size() + h.size() < best.size()) best = v + h;
  }
  out_ += best;
  row_ = row;
  column_ = column;
  cursor_known_ = true;
}

void TerminalDisplay::put_cell(int row, int column, const Shown& cell) {
  // shown_ is left alone too, as the terminal does not get this cell.
  if (skip_last_cell_ && row == kRows && column == kColumns) return;
  // The move comes before the pen: it may rewrite cells in the pen now on.
  move_to(row, column);
  set_pen(cell.pen);
  if (utf8_) {
    append_utf8(out_, cell.glyph);
  } else {
    out_.push_back(static_cast<char>(cell.glyph));
  }
  shown_[row - 1][column - 1] = cell;
  if (column < kColumns) {
    ++column_;
  } else {
    cursor_known_ = false;  // at the margin terminals differ
  }
}

void TerminalDisplay::draw_row(int row, const std::array<Shown, kColumns>& want) {
  auto& have = shown_[row - 1];
  // `last` becomes the last column that differs; the cells after it need nothing.
  int last = kColumns;
  while (last > 0 && have[last - 1] == want[last - 1]) --last;
  if (last == 0) return;
  // Where the row ends in blanks of one pen, erasing to the end of the line
  // may beat writing them.
  int blank_from = kColumns + 1;
  // blank_from is the first column of the blank tail, or kColumns + 1 when there is none. With
  // text up to column 10 and like blanks after it, it is 11.
  while (blank_from > 1 && want[blank_from - 2].glyph == U' ' &&
         want[blank_from - 2].pen == want[kColumns - 1].pen) {
    --blank_from;
  }
  const Pen blank_pen = want[kColumns - 1].pen;
  // Without back colour erase, erased cells would lose a coloured background, so only a default
  // one may be erased.
  const bool can_erase = blank_from <= kColumns && !erase_line_.empty() &&
                         want[kColumns - 1].glyph == U' ' &&
                         (back_colour_erase_ || blank_pen.bg < 0);
  int end = last;
  if (can_erase && last >= blank_from) {
    int changed = 0;
    // Only blanks that differ count, as the others would not be written anyway. With a three-byte
    // erase sequence, eight or more must differ before erasing is chosen.
    for (int c = blank_from; c <= last; ++c) changed += have[c - 1] == want[c - 1] ? 0 : 1;
    if (static_cast<std::size_t>(changed) > erase_line_.size() + 4) end = blank_from - 1;
  }
  for (int c = 1; c <= end; ++c) {
    if (have[c - 1] != want[c - 1]) put_cell(row, c, want[c - 1]);
  }
  if (end < last) {
    move_to(row, blank_from);
    // The pen must be set before the erase, which fills with the current background where the
    // terminal has back colour erase.
    set_pen(blank_pen);
    out_ += erase_line_;
    // The erase reaches the right edge, past `last`, so the whole tail is recorded.
    std::copy(want.begin() + (blank_from - 1), want.end(), have.begin() + (blank_from - 1));
  }
}

void TerminalDisplay::clear_to(const Pen& pen) {
  // Set before the clear, because with back colour erase the screen is filled in the current
  // background.
  set_pen(pen);
  out_ += clear_;
  // Without back colour erase the cleared cells take the default colours.
  Shown blank;
  blank.pen = back_colour_erase_ ? pen : Pen{};
  // With no clear at all, every cell is drawn: NUL is no glyph we show.
  if (clear_.empty()) blank.glyph = U'\0';
  for (auto& r : shown_) r.fill(blank);
  row_ = 1;
  column_ = 1;
  cursor_known_ = !clear_.empty();
}

bool TerminalDisplay::show_size_notice(int width, int height) {
  if (height >= kRows && width >= kColumns) {
    // The notice has overwritten the screen, so the first frame after it is drawn in full.
    if (notice_) valid_ = false;
    notice_ = false;
    return false;
  }
  // The same notice is already up, so nothing is sent again.
  if (notice_ && width == notice_width_ && height == notice_height_) return true;
  notice_ = true;
  notice_width_ = width;
  notice_height_ = height;
  valid_ = false;
  clear_to(Pen{});
  char notice[128];
  const int length =
      std::snprintf(notice, sizeof notice,
                    "Please make this terminal at least 80 x 25 (it is %d x %d).", width, height);
  out_ += terminfo::param("cup", 0, 0);
  // Cut to the width so that the notice does not wrap on a narrow terminal.
  out_.append(notice, static_cast<std::size_t>(std::min(length, width)));
  cursor_known_ = false;
  return true;
}

void TerminalDisplay::present(const Screen& screen) {
  if (signals::take_continued()) redraw_all();
  if (!entered_) {
    out_ += enter_;
    entered_ = true;
  }
  winsize size{};
  // A size of zero counts as unknown: the last known size stays and no notice is shown.
  const bool sized = ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  // A resize may scroll or reflow what the terminal shows: draw it all.
  if (sized && (size.ws_col != width_ || size.ws_row != height_)) valid_ = false;
  width_ = sized ? size.ws_col : width_;
  height_ = sized ? size.ws_row : height_;
  if (sized && show_size_notice(size.ws_col, size.ws_row)) {
    flush();
    return;
  }
  std::array<std::array<Shown, kColumns>, kRows> want{};
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // cell() takes the column first, while the arrays here are indexed by row first and from 0.
      const Cell& cell = screen.cell(column, row);
      want[row - 1][column - 1] = {glyph_for(cell.ch), pen_for(cell.attr, screen.colours_set())};
    }
  }
  if (!valid_) {
    // Clearing in the last cell's pen can leave blanks of that pen already right, so draw_row()
    // skips them.
    clear_to(want[kRows - 1][kColumns - 1].pen);
    valid_ = true;
  }
  for (int row = 1; row <= kRows; ++row) draw_row(row, want[row - 1]);
  // Drawing leaves the cursor anywhere, so it is placed after the last row.
  move_to(screen.row(), screen.column());
  if (screen.beeps() != beeps_) {
    // One bell however many came together: a burst of them is one sound.
    beeps_ = screen.beeps();
    out_ += bell_;
  }
  flush();
}

void TerminalDisplay::redraw_all() {
  // Makes the next present() send enter_ again. beeps_ is kept, so an old bell does not ring
  // twice.
  entered_ = false;
  valid_ = false;
  pen_known_ = false;
  cursor_known_ = false;
}

void TerminalDisplay::give_back() {
  // Once given back, a second call sends no leave_.
  if (entered_) out_ += leave_;
  entered_ = false;
  flush();
}

void TerminalDisplay::flush() {
  std::size_t done = 0;
  while (done < out_.size()) {
    // write() may take only part of the bytes, so the loop goes on from `done`; an interrupted
    // call is tried again.
    const ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone: nothing more can be shown
    done += static_cast<std::size_t>(n);
  }
  out_.clear();
}

}  // namespace conio
