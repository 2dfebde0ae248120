// Any bytes typed at a terminal, decoded by curses for several terminal
// types and then by our key decoder, give only valid key bytes: a
// character, or 0 followed by a known scan code.
#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "check.hpp"
#include "console/key_decoder.hpp"
#include "console/keys.hpp"

namespace {

bool known_scan_code(std::uint8_t code) {
  return (code >= conio::scan::kF1 && code <= conio::scan::kF1 + 9) || code == conio::scan::kHome ||
         code == conio::scan::kUp || code == conio::scan::kPageUp || code == conio::scan::kLeft ||
         code == conio::scan::kRight || code == conio::scan::kEnd || code == conio::scan::kDown ||
         code == conio::scan::kPageDown || code == conio::scan::kInsert ||
         code == conio::scan::kDelete || code == conio::scan::kF11 || code == conio::scan::kF12;
}

void check(const conio::KeyBytes& key) {
  FUZZ_CHECK(key.count >= 0 && key.count <= 2);
  if (key.count == 1) FUZZ_CHECK(key.bytes[0] != 0);
  if (key.count == 2) FUZZ_CHECK(key.bytes[0] == 0 && known_scan_code(key.bytes[1]));
}

struct CursesInput {
  explicit CursesInput(const char* term) {
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    in = ::fdopen(fds[0], "r");
    out = std::fopen("/dev/null", "w");
    screen = newterm(term, out, in);
    if (screen == nullptr) std::abort();
    set_term(screen);
    raw();
    noecho();
    keypad(stdscr, TRUE);
    set_escdelay(0);  // every byte is already in the pipe
    wtimeout(stdscr, 0);
  }
  int fds[2] = {-1, -1};
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  SCREEN* screen = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CursesInput xterm("xterm-256color");
  static CursesInput linux_console("linux");
  static CursesInput vt100("vt100");
  static CursesInput screen("screen-256color");
  static const std::array<CursesInput*, 4> inputs = {&xterm, &linux_console, &vt100, &screen};
  if (size == 0) return 0;
  // The decoder alone, on any value curses could hand it.
  for (std::size_t pos = 0; pos + 5 <= size; pos += 5) {
    std::uint32_t value = 0;
    std::memcpy(&value, data + pos + 1, sizeof value);
    const conio::KeyBytes key =
        conio::decode_key((data[pos] & 1) != 0, value, (data[pos] & 2) != 0);
    check(key);
  }
  CursesInput& input = *inputs[data[0] % inputs.size()];
  const bool utf8 = (data[0] & 0x80) != 0;
  set_term(input.screen);
  // Feed in slices that fit the pipe, decoding as we go.
  for (std::size_t pos = 1; pos < size;) {
    const std::size_t chunk = std::min<std::size_t>(size - pos, 4096);
    if (::write(input.fds[1], data + pos, chunk) != static_cast<ssize_t>(chunk)) std::abort();
    pos += chunk;
    for (;;) {
      wint_t ch = 0;
      const int status = wget_wch(stdscr, &ch);
      if (status == ERR) {
        // A byte curses could not use also reads as ERR: go on while the
        // pipe still holds input.
        int unread = 0;
        if (::ioctl(input.fds[0], FIONREAD, &unread) == 0 && unread > 0) continue;
        break;
      }
      const conio::KeyBytes key =
          conio::decode_key(status == KEY_CODE_YES, static_cast<std::uint32_t>(ch), utf8);
      check(key);
    }
  }
  return 0;
}
