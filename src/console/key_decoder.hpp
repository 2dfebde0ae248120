#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/keys.hpp"

namespace conio {

// Key bytes for one key: none (a key we do not take), one character byte,
// or 0 and a scan code.
struct KeyBytes {
  std::uint8_t bytes[2] = {0, 0};
  int count = 0;
  bool refused = false;  // a character code page 437 has not got: no byte, a bell
};

// Turns a key into key bytes. `is_key_code` is true when `value` is a
// curses KEY_ code rather than a character; `utf8` tells whether the
// terminal's characters are Unicode (else only ASCII is taken).
KeyBytes decode_key(bool is_key_code, std::uint32_t value, bool utf8);

// What a key sends, and the curses KEY_ code it stands for.
struct KeySequence {
  std::string bytes;
  int key;
};

// Turns the bytes a terminal sends into keys: the sequences of its keys,
// UTF-8 characters, and text between the bracketed-paste markers, which
// comes marked as pasted and taken byte for byte.
class KeyDecoder {
 public:
  KeyDecoder(std::vector<KeySequence> sequences, bool utf8);

  void feed(const char* bytes, std::size_t length);
  // Appends the keys the bytes fed so far make. An unfinished sequence (a
  // lone Esc may be the start of one) is kept for more bytes unless `final`
  // says none are coming: then it is taken as it stands.
  void decode(bool final, std::deque<Key>& out);
  // Bytes are kept that may still become a longer key.
  bool holding() const { return !held_.empty(); }
  // Forgets what was fed and not taken yet.
  void clear() {
    held_.clear();
    in_paste_ = false;
  }

 private:
  enum class Match { none, partial, whole };
  Match match_sequence(std::size_t& length, int& key) const;
  Match match_escape(std::size_t& length) const;
  bool take_character(bool final, bool pasted, std::deque<Key>& out);
  static void push(std::deque<Key>& out, const KeyBytes& bytes, bool pasted);

  std::vector<KeySequence> sequences_;
  bool utf8_;
  bool in_paste_ = false;
  std::string held_;
};

}  // namespace conio
