#include "console/extra_keys.hpp"

#include <curses.h>

#include <array>
#include <cstddef>
#include <string>

#include "console/terminfo.hpp"

namespace conio {
namespace {

// The terminfo keys that give key bytes.
struct Capability {
  const char* name;
  int key;
};

constexpr Capability kCapabilities[] = {
    {"kcuu1", KEY_UP},   {"kcud1", KEY_DOWN}, {"kcub1", KEY_LEFT},    {"kcuf1", KEY_RIGHT},
    {"khome", KEY_HOME}, {"kend", KEY_END},   {"kpp", KEY_PPAGE},     {"knp", KEY_NPAGE},
    {"kich1", KEY_IC},   {"kdch1", KEY_DC},   {"kbs", KEY_BACKSPACE}, {"kent", KEY_ENTER},
    {"kf1", KEY_F(1)},   {"kf2", KEY_F(2)},   {"kf3", KEY_F(3)},      {"kf4", KEY_F(4)},
    {"kf5", KEY_F(5)},   {"kf6", KEY_F(6)},   {"kf7", KEY_F(7)},      {"kf8", KEY_F(8)},
    {"kf9", KEY_F(9)},   {"kf10", KEY_F(10)}, {"kf11", KEY_F(11)},    {"kf12", KEY_F(12)},
};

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

std::vector<KeySequence> key_sequences() {
  std::vector<KeySequence> out;
  const auto known = [&out](const std::string& bytes) {
    for (const KeySequence& s : out) {
      if (s.bytes == bytes) return true;
    }
    return false;
  };
  for (const Capability& c : kCapabilities) {
    const std::string bytes = terminfo::text(c.name);
    // Only sequences: a single byte (vt100's Backspace is ^H) is a character.
    if (bytes.size() > 1 && !known(bytes)) out.push_back({bytes, c.key});
  }
  for (const Sequence& s : kCommon) {
    if (!known(s.bytes)) out.push_back({s.bytes, s.key});
  }
  for (std::size_t i = 0; i < kKeypad.size(); ++i) {
    if (!known(kKeypad[i].bytes)) {
      out.push_back({kKeypad[i].bytes, kKeypadFirstCode + static_cast<int>(i)});
    }
  }
  return out;
}

int keypad_character(std::uint32_t code) {
  const auto first = static_cast<std::uint32_t>(kKeypadFirstCode);
  if (code < first || code - first >= kKeypad.size()) return -1;
  return kKeypad[code - first].character;
}

}  // namespace conio
