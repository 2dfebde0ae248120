#include "console/extra_keys.hpp"

#include <curses.h>

#include <array>
#include <cstddef>

#include "console/key_decoder.hpp"

namespace conio {
namespace {

struct Sequence {
  const char* bytes;
  int key;
};

constexpr Sequence kCommon[] = {
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},
    {"\033OH", KEY_HOME},    {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},     {"\033OF", KEY_END},     {"\033[4~", KEY_END},
    {"\033[8~", KEY_END},    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},  {"\033OP", KEY_F(1)},
    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)},  {"\033[15~", KEY_F(5)},  {"\033[[A", KEY_F(1)},
    {"\033[[B", KEY_F(2)},   {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},   {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},  {"\033[21~", KEY_F(10)},
    {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
};

// The keypad in application mode, as DEC terminals and their followers send
// it. Where terminfo names one of these by its position (ka1, kc1 ...),
// which gives no key we take, the character on the key is taken instead;
// where it makes one a key we take (vt100's F5-F10), that stays.
struct KeypadKey {
  const char* bytes;
  char character;
};

constexpr std::array<KeypadKey, 16> kKeypad = {{
    {"\033Op", '0'},
    {"\033Oq", '1'},
    {"\033Or", '2'},
    {"\033Os", '3'},
    {"\033Ot", '4'},
    {"\033Ou", '5'},
    {"\033Ov", '6'},
    {"\033Ow", '7'},
    {"\033Ox", '8'},
    {"\033Oy", '9'},
    {"\033On", '.'},
    {"\033OM", '\r'},
    {"\033Ok", '+'},
    {"\033Om", '-'},
    {"\033Oj", '*'},
    {"\033Oo", '/'},
}};

// Key codes of our own for the keypad, above every code curses uses.
constexpr int kKeypadFirstCode = KEY_MAX + 1;

}  // namespace

void define_extra_keys() {
  for (const Sequence& s : kCommon) {
    if (key_defined(s.bytes) == 0) define_key(s.bytes, s.key);
  }
  for (std::size_t i = 0; i < kKeypad.size(); ++i) {
    const int known = key_defined(kKeypad[i].bytes);
    const bool taken =
        known > 0 && decode_key(true, static_cast<std::uint32_t>(known), true).count > 0;
    if (known >= 0 && !taken) define_key(kKeypad[i].bytes, kKeypadFirstCode + static_cast<int>(i));
  }
}

int keypad_character(std::uint32_t code) {
  const auto first = static_cast<std::uint32_t>(kKeypadFirstCode);
  if (code < first || code - first >= kKeypad.size()) return -1;
  return kKeypad[code - first].character;
}

}  // namespace conio
