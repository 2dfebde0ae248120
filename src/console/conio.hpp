#pragma once
// The text console the screens draw on and read keys from: conio-style free
// functions over the current console (one screen, one keyboard).
#include <cstddef>
#include <cstdint>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace conio {

// What the key reading remembers of pasted text between two keys.
struct PasteState {
  bool dropping = false;         // a paste is being dropped: its bell has rung
  bool after_pasted_cr = false;  // a LF after it is the same line break
};

// The model, where keys come from, and where the model is shown (none in
// tests that look at the model itself).
struct Console {
  Screen screen;
  KeySource* keys = nullptr;
  Display* display = nullptr;
  PasteState paste;
};

// The console of the platform (platform/platform.hpp).
Console& current();

void clrscr();
void gotoxy(int column, int row);
void textcolor(int n);
void textbackground(int n);
void cputs(const char* text);
// Console output of bytes from a data file: each shown as its glyph.
void cputs_glyphs(const char* text);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int getch();
int getche();
// One line of an entry screen. buf[0] holds the limit n; at most n - 1
// characters are taken. The text starts at buf[2], its length is in buf[1];
// returns buf + 2. Control characters are refused (neither stored nor
// echoed); a typed Esc gives the line up (null is returned). Pasted text
// fills the line, a pasted line break ends it.
char* cgets_entry(char* buf);
// Standard output and input, sharing the console's cursor.
int put_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads a whole line; stores at most size - 1 characters and a NUL. Echo
// stops at the right edge of the screen, so long input cannot scroll.
char* read_line(char* buf, std::size_t size);
int upper_key(int key);

// Key waits other than line entry (getch, getche, gets) take no pasted
// text: a paste that reaches one is dropped with one bell.

// Shows the screen now, without waiting for a key.
void show();

}  // namespace conio
