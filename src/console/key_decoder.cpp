#include "console/key_decoder.hpp"

#include <curses.h>

#include <string_view>
#include <utility>

#include "console/extra_keys.hpp"
#include "text/cp437.hpp"

namespace conio {
namespace {

constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";

KeyBytes one(std::uint8_t byte) {
  KeyBytes k;
  k.bytes[0] = byte;
  k.count = 1;
  return k;
}

KeyBytes two(std::uint8_t code) {
  KeyBytes k;
  k.bytes[1] = code;
  k.count = 2;
  return k;
}

int scan_code_for(std::uint32_t key) {
  switch (key) {
    case KEY_UP: return scan::kUp;
    case KEY_DOWN: return scan::kDown;
    case KEY_LEFT: return scan::kLeft;
    case KEY_RIGHT: return scan::kRight;
    case KEY_HOME: return scan::kHome;
    case KEY_END: return scan::kEnd;
    case KEY_PPAGE: return scan::kPageUp;
    case KEY_NPAGE: return scan::kPageDown;
    case KEY_IC: return scan::kInsert;
    case KEY_DC: return scan::kDelete;
    case KEY_F(11): return scan::kF11;
    case KEY_F(12): return scan::kF12;
    default: break;
  }
  if (key >= static_cast<std::uint32_t>(KEY_F(1)) && key <= static_cast<std::uint32_t>(KEY_F(10))) {
    return scan::kF1 + static_cast<int>(key - static_cast<std::uint32_t>(KEY_F(1)));
  }
  return -1;
}

// How `held` stands against `whole`: not its start, its start, or all of it.
int compare_prefix(std::string_view held, std::string_view whole) {
  const std::size_t n = std::min(held.size(), whole.size());
  if (held.substr(0, n) != whole.substr(0, n)) return 0;
  return held.size() >= whole.size() ? 2 : 1;
}

}  // namespace

KeyBytes decode_key(bool is_key_code, std::uint32_t value, bool utf8) {
  if (is_key_code) {
    if (value == KEY_BACKSPACE) return one('\b');
    if (value == KEY_ENTER) return one('\r');
    if (const int character = keypad_character(value); character >= 0) {
      return one(static_cast<std::uint8_t>(character));
    }
    const int code = scan_code_for(value);
    if (code < 0) return {};
    return two(static_cast<std::uint8_t>(code));
  }
  // A NUL (Ctrl-@) would read as the first byte of a key without a
  // character, and the next key would be taken for its scan code.
  if (value == 0) return {};
  if (value == 0x7F) return one('\b');  // the Backspace key of most terminals
  if (value < 0x80) return one(static_cast<std::uint8_t>(value));
  if (!utf8) return {};
  const int byte = cp437_from_unicode(static_cast<char32_t>(value));
  if (byte < 0) return {.refused = true};
  return one(static_cast<std::uint8_t>(byte));
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences, bool utf8)
    : sequences_(std::move(sequences)), utf8_(utf8) {}

void KeyDecoder::feed(const char* bytes, std::size_t length) { held_.append(bytes, length); }

void KeyDecoder::push(std::deque<Key>& out, const KeyBytes& bytes, bool pasted) {
  if (bytes.refused) out.push_back({.pasted = pasted, .refused = true});
  for (int i = 0; i < bytes.count; ++i) out.push_back({bytes.bytes[i], pasted});
}

KeyDecoder::Match KeyDecoder::match_sequence(std::size_t& length, int& key) const {
  bool partial = false;
  for (const KeySequence& s : sequences_) {
    const int how = compare_prefix(held_, s.bytes);
    if (how == 2) {
      length = s.bytes.size();
      key = s.key;
      return Match::whole;
    }
    partial = partial || how == 1;
  }
  return partial ? Match::partial : Match::none;
}

// A control sequence no key table names (a modified arrow, F13, a focus
// report): ESC [ parameters and a final byte, or ESC O and one byte.
KeyDecoder::Match KeyDecoder::match_escape(std::size_t& length) const {
  if (held_.size() < 2) return Match::partial;
  if (held_[1] == 'O') {
    if (held_.size() < 3) return Match::partial;
    length = 3;
    return Match::whole;
  }
  if (held_[1] != '[') return Match::none;
  for (std::size_t i = 2; i < held_.size(); ++i) {
    const auto b = static_cast<unsigned char>(held_[i]);
    if (b >= 0x40 && b <= 0x7E) {
      length = i + 1;
      return Match::whole;
    }
    if (b < 0x20 || b > 0x3F) return Match::none;
  }
  return Match::partial;
}

// One character (a byte, or a whole UTF-8 sequence) from the front.
bool KeyDecoder::take_character(bool final, bool pasted, std::deque<Key>& out) {
  const auto lead = static_cast<unsigned char>(held_[0]);
  if (lead < 0x80 || !utf8_) {
    held_.erase(0, 1);
    if (pasted && lead < 0x80) {
      out.push_back({lead, true});  // taken as it is: line entry sorts it
    } else {
      push(out, decode_key(false, lead, utf8_), pasted);
    }
    return true;
  }
  const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (need == 1) {
    held_.erase(0, 1);  // a stray continuation byte
    return true;
  }
  std::uint32_t value = lead & (0x3F >> (need - 1));
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= held_.size()) {
      if (!final) return false;
      held_.erase(0, i);
      return true;
    }
    const auto b = static_cast<unsigned char>(held_[i]);
    if ((b & 0xC0) != 0x80) {
      held_.erase(0, i);
      return true;
    }
    value = (value << 6) | (b & 0x3F);
  }
  held_.erase(0, need);
  push(out, decode_key(false, value, true), pasted);
  return true;
}

void KeyDecoder::decode(bool final, std::deque<Key>& out) {
  while (!held_.empty()) {
    if (held_[0] != '\033') {
      if (!take_character(final, in_paste_, out)) return;
      continue;
    }
    if (in_paste_) {
      const int how = compare_prefix(held_, kPasteEnd);
      if (how == 2) {
        held_.erase(0, kPasteEnd.size());
        in_paste_ = false;
        continue;
      }
      if (how == 1 && !final) return;
      held_.erase(0, 1);
      out.push_back({0x1B, true});
      continue;
    }
    if (const int how = compare_prefix(held_, kPasteStart); how == 2) {
      held_.erase(0, kPasteStart.size());
      in_paste_ = true;
      continue;
    }
    std::size_t length = 0;
    int key = 0;
    Match m = match_sequence(length, key);
    if (m == Match::whole) {
      held_.erase(0, length);
      push(out, decode_key(true, static_cast<std::uint32_t>(key), utf8_), false);
      continue;
    }
    if (m == Match::none || compare_prefix(held_, kPasteStart) == 1) {
      const Match other = match_escape(length);
      if (other == Match::whole) {
        held_.erase(0, length);  // a key we do not take
        continue;
      }
      if (other == Match::partial) m = Match::partial;
    }
    if (m == Match::partial && !final) return;
    // A lone Esc, or Esc before a key that makes no sequence (Alt+key).
    held_.erase(0, 1);
    out.push_back({0x1B, false});
  }
}

}  // namespace conio
