// Text echoed to a terminal: what would move, reorder or hide is escaped,
// bytes written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "text/escaped.hpp"

namespace {

using tagsmith::text::escaped;
using tagsmith::text::unfinished_tail;

TEST(EscapedText, ControlsFormatCharactersAndBadBytesAreEscapes) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain caf\xC3\xA9 \xE4\xB8\xAD", "plain caf\xC3\xA9 \xE4\xB8\xAD"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"del\x7F", "del\\x7f"},
      {"c1\xC2\x9B", "c1\\u009b"},
      {"bad\xFF\xC3", "bad\\xff\\xc3"},
      {"rlo\xE2\x80\xAEgnp", "rlo<U+202E>gnp"},  // RIGHT-TO-LEFT OVERRIDE
      {"\xE2\x81\xA6isolate\xE2\x81\xA9", "<U+2066>isolate<U+2069>"},
      {"zero\xE2\x80\x8Bwidth", "zero<U+200B>width"},  // ZERO WIDTH SPACE
      {"\xEF\xBB\xBF"
       "bom",
       "<U+FEFF>bom"},
      {"soft\xC2\xAD", "soft<U+00AD>"},
      {"line\xE2\x80\xA8sep", "line<U+2028>sep"},
      {"tag\xF3\xA0\x80\x81", "tag<U+E0001>"},
      {"no\xC2\xA0"
       "break",
       "no\xC2\xA0"
       "break"},  // a space, if a special one
      {"two\nlines", "two\\x0alines"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escaped(c.text), c.shown) << c.text;
  }
  EXPECT_EQ(escaped("two\nlines\x1b", true), "two\nlines\\x1b");
}

TEST(EscapedText, AnUnfinishedCharacterAtTheEndIsWaitedFor) {
  EXPECT_EQ(unfinished_tail(""), 0u);
  EXPECT_EQ(unfinished_tail("abc"), 0u);
  EXPECT_EQ(unfinished_tail("a\xE2"), 1u);
  EXPECT_EQ(unfinished_tail("a\xE2\x80"), 2u);
  EXPECT_EQ(unfinished_tail("a\xE2\x80\xAE"), 0u);
  EXPECT_EQ(unfinished_tail("\xF0\x9F\x98"), 3u);
  EXPECT_EQ(unfinished_tail("\xC3\xA9"), 0u);
  EXPECT_EQ(unfinished_tail("\x80\x80\x80"), 0u);  // no lead byte: nothing to wait for
}

}  // namespace
