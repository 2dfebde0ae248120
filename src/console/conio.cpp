#include "console/conio.hpp"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/platform.hpp"

namespace conio {
namespace {

Screen& screen() { return current().screen; }

PasteState& paste() { return current().paste; }

// The model is shown, then a key is asked for.
Key next_key() {
  Console& con = current();
  if (con.keys == nullptr) throw InputEnded(EndReason::end_of_input);
  for (;;) {
    // Drawing is skipped while keys are waiting, so a burst of input is handled without a redraw
    // for each key.
    if (con.display != nullptr && !con.keys->key_waiting()) con.display->present(con.screen);
    if (const std::optional<Key> key = con.keys->next_key()) return *key;
  }
}

// A typed key byte; pasted text is dropped here, with one bell, and a
// typed letter code page 437 lacks rings it.
std::uint8_t next_byte() {
  for (;;) {
    const Key key = next_key();
    if (key.refused) {
      if (!key.pasted) screen().put('\a');
      continue;
    }
    PasteState& pasting = paste();
    pasting.after_pasted_cr = false;
    if (!key.pasted) {
      pasting.dropping = false;
      return key.byte;
    }
    if (!pasting.dropping) screen().put('\a');
    pasting.dropping = true;
  }
}

void put_text(const char* text, std::size_t length, bool to_stdout) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (to_stdout) {
      screen().put_stdout(byte);
    } else {
      screen().put(byte);
    }
  }
}

int format_out(bool to_stdout, const char* format, std::va_list args) {
  char stack_buf[512];
  std::va_list copy;
  // The first vsnprintf uses up its argument list, so it gets a copy and `args` stays fresh for
  // the second pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(stack_buf, sizeof stack_buf, format, copy);
  va_end(copy);
  if (length < 0) return length;
  if (static_cast<std::size_t>(length) < sizeof stack_buf) {
    put_text(stack_buf, static_cast<std::size_t>(length), to_stdout);
  } else {
    // Text of 512 bytes or more did not fit with its terminator; it is formatted again at its full
    // length plus one.
    std::string big(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    put_text(big.data(), static_cast<std::size_t>(length), to_stdout);
  }
  return length;
}

bool is_control(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

char* read_entry_field(char* buf) {
  const auto n = static_cast<unsigned char>(buf[0]);
  const unsigned limit = n > 0 ? n - 1U : 0U;
  unsigned length = 0;
  bool given_up = false;
  for (;;) {
    const Key typed = next_key();
    if (typed.refused) {
      if (!typed.pasted) screen().put('\a');
      continue;
    }
    PasteState& pasting = paste();
    std::uint8_t key = typed.byte;
    if (typed.pasted) {
      // A line break (CR, LF or CR LF) is Enter; other control bytes,
      // Backspace and Esc among them, are refused: a paste neither edits
      // nor gives up the line.
      pasting.dropping = false;
      const bool same_break = key == '\n' && pasting.after_pasted_cr;
      pasting.after_pasted_cr = key == '\r';
      if (same_break) continue;
      if (key == '\r' || key == '\n') break;
      if (is_control(key) || length >= limit) continue;
      buf[2 + length] = static_cast<char>(key);
      ++length;
      screen().put(key);
      continue;
    }
    pasting.after_pasted_cr = false;
    pasting.dropping = false;
    if (key == '\r') break;
    if (key == 0x1B) {
      given_up = true;
      break;
    }
    if (key == 0) {
      // A key without a character: only Left arrow edits.
      if (next_key().byte != scan::kLeft) continue;
      key = '\b';
    }
    if (key == '\b') {
      if (length > 0) {
        --length;
        cputs("\b \b");
      }
      continue;
    }
    // Stored, a Ctrl-J would split the line and a Ctrl-Z end the file when
    // it is read back.
    if (is_control(key)) continue;
    if (length >= limit) continue;
    buf[2 + length] = static_cast<char>(key);
    ++length;
    screen().put(key);
  }
  buf[1] = static_cast<char>(length);
  buf[2 + length] = '\0';
  return given_up ? nullptr : buf + 2;
}

}  // namespace

Console& current() {
  Console* console = tagsmith::platform().console;
  if (console == nullptr) throw std::logic_error("no console installed");
  return *console;
}

void clrscr() { screen().clear(); }
void gotoxy(int column, int row) { screen().gotoxy(column, row); }
void textcolor(int n) { screen().textcolor(n); }
void textbackground(int n) { screen().textbackground(n); }

void cputs(const char* text) {
  for (; *text != '\0'; ++text) screen().put(static_cast<std::uint8_t>(*text));
}

void cputs_glyphs(const char* text) {
  for (; *text != '\0'; ++text) screen().put_glyph(static_cast<std::uint8_t>(*text));
}

int cprintf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int length = format_out(false, format, args);
  va_end(args);
  return length;
}

int put_formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int length = format_out(true, format, args);
  va_end(args);
  return length;
}

// A special key takes two calls: the first returns 0, the next its scan code.
int getch() { return next_byte(); }

int getche() {
  const std::uint8_t key = next_byte();
  screen().put(key);
  return key;
}

char* cgets_entry(char* buf) { return read_entry_field(buf); }

char* read_line(char* buf, std::size_t size) {
  std::size_t length = 0;
  std::size_t echoed = 0;
  for (;;) {
    std::uint8_t key = next_byte();
    if (key == '\r') break;
    if (key == 0) {
      if (next_byte() != scan::kLeft) continue;
      key = '\b';
    }
    if (key == '\b') {
      if (length == 0) continue;
      if (echoed == length) {
        --echoed;
        put_formatted("\b \b");
      }
      --length;
      continue;
    }
    // Any other byte, a control byte too, is part of the answer (a Tab
    // before a number makes it no number), shown as its glyph.
    if (length + 1 >= size) continue;  // the line is consumed, not stored
    buf[length++] = static_cast<char>(key);
    // Never echo into the last column: the cursor would wrap and scroll.
    if (echoed + 1 == length && screen().column() < kColumns) {
      screen().put_stdout_glyph(key);
      ++echoed;
    }
  }
  if (size > 0) buf[length] = '\0';
  screen().put_stdout('\n');
  return buf;
}

int upper_key(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// Draws the model at once, for output that no wait for a key follows.
void show() {
  Console& con = current();
  if (con.display != nullptr) con.display->present(con.screen);
}

}  // namespace conio
