// Any sequence of console operations keeps the cursor on the screen and
// every line read within its buffer.
#include <cstdint>
#include <cstring>

#include "check.hpp"
#include "support/memory_keys.hpp"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool empty() const { return pos >= size; }
  std::uint8_t next() { return pos < size ? data[pos++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing_support::ScopedConsole console;
  Input in{data, size};
  while (!in.empty()) {
    const std::uint8_t op = in.next();
    try {
      switch (op % 10) {
        case 0: conio::clrscr(); break;
        case 1: {
          // Bytes as signed positions, so the edges are crossed both ways.
          const int column = in.next() - 128;
          conio::gotoxy(column, in.next() - 128);
          break;
        }
        case 2: conio::textcolor(static_cast<std::int8_t>(in.next())); break;
        case 3: conio::textbackground(static_cast<std::int8_t>(in.next())); break;
        case 4: {
          char text[17] = {};
          for (std::size_t i = 0, n = in.next() % 16; i < n; ++i)
            text[i] = static_cast<char>(in.next() | 1);
          conio::cputs(text);
          break;
        }
        case 5: {
          const char text[2] = {static_cast<char>(in.next() | 1), 0};
          conio::put_formatted("%s", text);
          break;
        }
        case 6: console.keys().type(std::string(1, static_cast<char>(in.next()))); break;
        case 7: {
          char buf[260];
          std::memset(buf, 0x55, sizeof buf);
          const std::uint8_t n = in.next();
          buf[0] = static_cast<char>(n);
          // Null when an Esc gave the line up; the buffer is written the same.
          const char* text = conio::cgets_entry(buf);
          const auto length = static_cast<std::uint8_t>(buf[1]);
          FUZZ_CHECK(text == nullptr || text == buf + 2);
          FUZZ_CHECK(length <= (n > 0 ? n - 1 : 0));
          FUZZ_CHECK(buf[2 + length] == '\0');
          // Nothing past buf[n + 1] (and never past buf[2] for n = 0).
          for (std::size_t i = static_cast<std::size_t>(n) + 2 + (n == 0 ? 1 : 0); i < sizeof buf;
               ++i) {
            FUZZ_CHECK(static_cast<std::uint8_t>(buf[i]) == 0x55);
          }
          break;
        }
        case 8: {
          char buf[16];
          conio::read_line(buf, 1 + in.next() % sizeof buf);
          FUZZ_CHECK(std::memchr(buf, '\0', sizeof buf) != nullptr);
          break;
        }
        default: conio::getche(); break;
      }
    } catch (const conio::InputEnded&) {
      // The scripted keys ran out in a read: fine, go on with the next op.
    }
    const conio::Screen& screen = console.screen();
    FUZZ_CHECK(screen.column() >= 1 && screen.column() <= conio::kColumns);
    FUZZ_CHECK(screen.row() >= 1 && screen.row() <= conio::kRows);
  }
  return 0;
}
