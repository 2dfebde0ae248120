// Keys as the terminal sends them, turned into the PC key bytes the screens
// expect, and the code page 437 table behind the display and the typed
// characters.
#include "console/key_decoder.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "console/extra_keys.hpp"
#include "console/terminfo.hpp"
#include "text/cp437.hpp"

namespace {

using conio::decode_key;
using conio::KeyBytes;

// Follows a key from the terminal to the bytes the screens read. decode_key turns one curses key
// code or character into no byte, one byte, or 0 and a scan code; KeyDecoder works a level lower,
// taking raw terminal bytes through feed and giving keys through decode, and it keeps unfinished
// sequences and the paste state between calls. The parameterised tests cover decode_key; the
// DecoderOnXterm fixture loads a terminal description around each KeyDecoder test, since the key
// sequences come from it. The last tests check the code page 437 table in both directions,
// including which typed characters have no byte.
void expect_one(const KeyBytes& k, std::uint8_t byte) {
  EXPECT_EQ(k.count, 1);
  // Widened to int so that a failure prints a number; a std::uint8_t would be printed as a
  // character.
  EXPECT_EQ(int{k.bytes[0]}, int{byte});
}

void expect_two(const KeyBytes& k, std::uint8_t scan) {
  EXPECT_EQ(k.count, 2);
  // The leading 0 tells the reader that a scan code follows. Without it 0x4B for Left could not be
  // told from a typed 'K'.
  EXPECT_EQ(int{k.bytes[0]}, 0);
  EXPECT_EQ(int{k.bytes[1]}, int{scan});
}

struct ScanCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  int key;
  std::uint8_t scan;
};

class KeyDecoderScanCodes : public ::testing::TestWithParam<ScanCase> {};

TEST_P(KeyDecoderScanCodes, GiveZeroThenThePcScanCode) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "not utf8");
    // The first argument says that the value is a curses key code and not a character. The UTF-8
    // setting concerns characters only, so both settings must give the same two bytes.
    expect_two(decode_key(true, static_cast<std::uint32_t>(GetParam().key), utf8), GetParam().scan);
  }
}

// The scan codes run on from F1 at 0x3B to F10 at 0x44, but F11 and F12 are 0x85 and 0x86, so they
// cannot be had by counting on from F1.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoderScanCodes,
    ::testing::Values(ScanCase{"up", KEY_UP, 0x48}, ScanCase{"down", KEY_DOWN, 0x50},
                      ScanCase{"left", KEY_LEFT, 0x4B}, ScanCase{"right", KEY_RIGHT, 0x4D},
                      ScanCase{"home", KEY_HOME, 0x47}, ScanCase{"end", KEY_END, 0x4F},
                      ScanCase{"page_up", KEY_PPAGE, 0x49}, ScanCase{"page_down", KEY_NPAGE, 0x51},
                      ScanCase{"insert", KEY_IC, 0x52}, ScanCase{"delete", KEY_DC, 0x53},
                      ScanCase{"f1", KEY_F(1), 0x3B}, ScanCase{"f2", KEY_F(2), 0x3C},
                      ScanCase{"f3", KEY_F(3), 0x3D}, ScanCase{"f4", KEY_F(4), 0x3E},
                      ScanCase{"f5", KEY_F(5), 0x3F}, ScanCase{"f6", KEY_F(6), 0x40},
                      ScanCase{"f7", KEY_F(7), 0x41}, ScanCase{"f8", KEY_F(8), 0x42},
                      ScanCase{"f9", KEY_F(9), 0x43}, ScanCase{"f10", KEY_F(10), 0x44},
                      ScanCase{"f11", KEY_F(11), 0x85}, ScanCase{"f12", KEY_F(12), 0x86}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

struct ByteCase {
  const char* name;
  // Says how to read value: as a curses key code or as a character. Backspace comes in both forms,
  // KEY_BACKSPACE as a code and 0x7F or 0x08 as a character, and each must give 8.
  bool is_key_code;
  std::uint32_t value;
  std::uint8_t byte;
};

class KeyDecoderSingleBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(KeyDecoderSingleBytes, GiveOneByte) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "not utf8");
    // These values are ASCII characters or key codes, so the UTF-8 setting must make no difference
    // to them.
    expect_one(decode_key(GetParam().is_key_code, GetParam().value, utf8), GetParam().byte);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoderSingleBytes,
    ::testing::Values(ByteCase{"del_is_backspace", false, 0x7F, 8},
                      ByteCase{"ctrl_h_is_backspace", false, 0x08, 8},
                      ByteCase{"key_backspace", true, KEY_BACKSPACE, 8},
                      ByteCase{"key_enter", true, KEY_ENTER, 13},
                      ByteCase{"carriage_return", false, 0x0D, 13},
                      ByteCase{"escape", false, 0x1B, 27}, ByteCase{"ctrl_a", false, 0x01, 1},
                      ByteCase{"ctrl_c", false, 0x03, 3}, ByteCase{"ctrl_z", false, 0x1A, 26},
                      ByteCase{"space", false, ' ', ' '}, ByteCase{"digit", false, '5', '5'},
                      ByteCase{"lower", false, 'q', 'q'}, ByteCase{"upper", false, 'Y', 'Y'},
                      ByteCase{"tilde", false, '~', '~'}),
    [](const ::testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

struct UnicodeCase {
  const char* name;
  char32_t ch;
  std::uint8_t byte;
};

class KeyDecoderUnicode : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(KeyDecoderUnicode, BecomesItsCodePageByteOnlyInUtf8Mode) {
  const auto value = static_cast<std::uint32_t>(GetParam().ch);
  expect_one(decode_key(false, value, true), GetParam().byte);
  // The same value gives no byte at all outside UTF-8 mode; it is not cut down to its low eight
  // bits.
  EXPECT_EQ(decode_key(false, value, false).count, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyDecoderUnicode,
                         ::testing::Values(UnicodeCase{"e_acute", U'\u00E9', 0x82},
                                           UnicodeCase{"one_half", U'\u00BD', 0xAB},
                                           UnicodeCase{"double_horizontal", U'\u2550', 0xCD},
                                           UnicodeCase{"c_cedilla", U'\u00C7', 0x80},
                                           UnicodeCase{"u_umlaut", U'\u00FC', 0x81},
                                           UnicodeCase{"sharp_s", U'\u00DF', 0xE1},
                                           UnicodeCase{"pound", U'\u00A3', 0x9C},
                                           UnicodeCase{"degree", U'\u00B0', 0xF8},
                                           UnicodeCase{"square", U'\u25A0', 0xFE},
                                           UnicodeCase{"no_break_space", U'\u00A0', 0xFF}),
                         [](const ::testing::TestParamInfo<UnicodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(KeyDecoder, RefusesCharactersTheCodePageLacks) {
  const char32_t missing[] = {
      U'\u20AC',      // euro sign
      U'\u0100',      // A with macron
      U'\u4E2D',      // a CJK ideograph
      U'\U0001F600',  // an emoji
      U'\u0085',      // a C1 control
  };
  for (char32_t ch : missing) {
    const conio::KeyBytes bytes = decode_key(false, static_cast<std::uint32_t>(ch), true);
    EXPECT_EQ(bytes.count, 0) << "U+" << std::hex << static_cast<std::uint32_t>(ch);
    // The flag sets a character that cannot be represented apart from input that merely yields
    // nothing, so a count of 0 alone is not enough here.
    EXPECT_TRUE(bytes.refused) << "U+" << std::hex << static_cast<std::uint32_t>(ch);
  }
}

TEST(KeyDecoder, RefusesTheGlyphsOfControlBytes) {
  // A typed smiley must not become byte 1, nor a house byte 0x7F.
  const char32_t glyphs[] = {U'\u263A', U'\u25D9', U'\u2190', U'\u2302'};
  for (char32_t ch : glyphs) {
    // The display table shows byte 0x1B as U+2190 and 0x0A as U+25D9. Looking a typed character up
    // backwards in that table without limits would let a typed arrow act as Esc.
    const conio::KeyBytes bytes = decode_key(false, static_cast<std::uint32_t>(ch), true);
    EXPECT_EQ(bytes.count, 0) << "U+" << std::hex << static_cast<std::uint32_t>(ch);
    EXPECT_TRUE(bytes.refused) << "U+" << std::hex << static_cast<std::uint32_t>(ch);
  }
}

TEST(KeyDecoder, RefusesKeyCodesWithoutAScanCode) {
  // KEY_F(13) is the first function key past the table above, which ends at F12. The others are
  // real curses codes that have no entry there either.
  const int keys[] = {KEY_F(13), KEY_F(24), KEY_MOUSE, KEY_BTAB, KEY_SLEFT, KEY_A1};
  for (int key : keys) {
    EXPECT_EQ(decode_key(true, static_cast<std::uint32_t>(key), true).count, 0) << key;
  }
}

TEST(KeyDecoder, RefusesHighBytesWhenNotUtf8) {
  // Tries all 128 values above ASCII. 0xE9, for example, is e-acute in Latin-1, but it is not
  // taken as such.
  for (std::uint32_t value = 0x80; value <= 0xFF; ++value) {
    EXPECT_EQ(decode_key(false, value, false).count, 0) << value;
  }
}

// ---------------------------------------------------------------------------
// Bytes from the terminal into keys, with xterm-256color's key table.

class DecoderOnXterm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(conio::terminfo::load("xterm-256color", -1, error)) << error;
    // Reached only when the load succeeded, because ASSERT_TRUE returns from SetUp on failure.
    // TearDown runs even then, and this flag keeps it from unloading what was never loaded.
    loaded_ = true;
  }
  void TearDown() override {
    if (loaded_) conio::terminfo::unload();
  }
  // The keys as "byte" or "p:byte" (pasted), hex, space-separated.
  static std::string keys(const std::deque<conio::Key>& out) {
    std::string text;
    for (const conio::Key& k : out) {
      // The longest text, "p:refused " with its blank, takes 10 characters and the terminating
      // zero, so it fits.
      char buf[16];
      if (k.refused) {
        std::snprintf(buf, sizeof buf, "%srefused ", k.pasted ? "p:" : "");
      } else {
        // Each key ends in a blank, the last one too, so the expected strings also end in one. A
        // pasted Enter reads "p:0d " and a typed one "0d ".
        std::snprintf(buf, sizeof buf, "%s%02x ", k.pasted ? "p:" : "", k.byte);
      }
      text += buf;
    }
    return text;
  }

 private:
  bool loaded_ = false;
};

TEST_F(DecoderOnXterm, BytesBecomeKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    bool final;  // the escape delay has passed
    // An empty string means that no key came out: the bytes are still held for more input.
    const char* keys;
  };
  // The modified arrow shows that a complete but unknown sequence is swallowed whole: only the x
  // after it comes out, none of its bytes as text. Within a paste the opposite holds, and the
  // bytes of a Left key are passed on as three pasted characters.
  const Case cases[] = {
      {"letters", "ab", false, "61 62 "},
      {"left in keypad mode", "\x1bOD", false, "00 4b "},
      {"left in cursor mode", "\x1b[D", false, "00 4b "},
      {"F12", "\x1b[24~", false, "00 86 "},
      {"DEL is Backspace", "\x7f", false, "08 "},
      {"lone Esc waits", "\x1b", false, ""},
      {"lone Esc after the delay", "\x1b", true, "1b "},
      {"Esc then a letter", "\x1bx", true, "1b 78 "},
      {"unfinished sequence waits", "\x1b[2", false, ""},
      {"a modified arrow is one key we do not take", "\x1b[1;5Ax", false, "78 "},
      {"keypad digit", "\x1bOq", false, "31 "},
      {"UTF-8 e-acute", "\xc3\xa9", false, "82 "},
      {"half a UTF-8 character waits", "\xc3", false, ""},
      {"a character the code page lacks", "\xe2\x82\xac", false, "refused "},
      {"paste",
       "\x1b[200~a\r\n\x1b\x08"
       "b\x1b[201~c",
       false, "p:61 p:0d p:0a p:1b p:08 p:62 63 "},
      {"paste of a code page letter", "\x1b[200~\xc3\xa9\x1b[201~", false, "p:82 "},
      {"key sequences inside a paste are text", "\x1b[200~\x1bOD\x1b[201~", false,
       "p:1b p:4f p:44 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, since held bytes or an open paste would carry over into the
    // next.
    conio::KeyDecoder decoder(conio::key_sequences(), true);
    decoder.feed(c.bytes.data(), c.bytes.size());
    std::deque<conio::Key> out;
    // With final false a lone Esc is held, as it may be the start of a key sequence. With true no
    // more is expected, and it comes out as 1b.
    decoder.decode(c.final, out);
    EXPECT_EQ(keys(out), c.keys);
  }
}

TEST_F(DecoderOnXterm, ASequenceSplitAcrossReadsIsStillOneKey) {
  conio::KeyDecoder decoder(conio::key_sequences(), true);
  std::deque<conio::Key> out;
  decoder.feed("\x1b[", 2);
  decoder.decode(false, out);
  EXPECT_TRUE(out.empty());
  // Tells that bytes are waiting, which an empty queue alone does not: it looks the same when
  // nothing was fed.
  EXPECT_TRUE(decoder.holding());
  decoder.feed("A", 1);
  decoder.decode(false, out);
  // The held Esc and '[' join the later 'A' to make Up, 0 and 0x48; none of the three comes out as
  // a key of its own.
  EXPECT_EQ(keys(out), "00 48 ");
  EXPECT_FALSE(decoder.holding());
}

TEST_F(DecoderOnXterm, ThePasteEndMarkerSplitAcrossReadsEndsThePaste) {
  conio::KeyDecoder decoder(conio::key_sequences(), true);
  std::deque<conio::Key> out;
  // The end marker is Esc [ 2 0 1 ~, cut here after four bytes. The decoder has to hold these
  // back, or they would come out as pasted text and the paste would never end.
  const std::string first = "\x1b[200~x\x1b[20";
  const std::string second = "1~y";
  decoder.feed(first.data(), first.size());
  decoder.decode(false, out);
  decoder.feed(second.data(), second.size());
  decoder.decode(false, out);
  // The x is marked as pasted and the y is not, so the paste ended exactly at the rejoined marker.
  EXPECT_EQ(keys(out), "p:78 79 ");
}

// ---------------------------------------------------------------------------
// Code page 437

struct GlyphCase {
  std::uint8_t byte;
  char32_t glyph;
};

TEST(Cp437Table, SpotChecks) {
  const GlyphCase cases[] = {
      {0x00, U' '},      {0xFF, U' '},      {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x08, U'\u25D8'},
      {0x09, U'\u25CB'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'},
      {0x14, U'\u00B6'}, {0x15, U'\u00A7'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9B, U'\u00A2'}, {0xA8, U'\u00BF'},
      {0xAB, U'\u00BD'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xB5, U'\u2561'}, {0xBA, U'\u2551'},
      {0xBB, U'\u2557'}, {0xBC, U'\u255D'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC4, U'\u2500'},
      {0xC6, U'\u255E'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xD9, U'\u2518'},
      {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xE6, U'\u00B5'},
      {0xF8, U'\u00B0'}, {0xFB, U'\u221A'}, {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'},
  };
  for (const GlyphCase& c : cases) {
    // Both sides are cast to plain integers so that a failure shows the code points as numbers.
    EXPECT_EQ(static_cast<std::uint32_t>(conio::cp437_glyph(c.byte)),
              static_cast<std::uint32_t>(c.glyph))
        << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437Table, EveryPrintableGlyphRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    // Control bytes and 0x7F have glyphs that cannot be typed back. 0xFF is displayed as an
    // ordinary blank, which maps back to 0x20, so it cannot make the round trip either.
    if (b < 0x20 || b == 0x7F || b == 0xFF) continue;
    const char32_t glyph = conio::cp437_glyph(static_cast<std::uint8_t>(b));
    // This also proves that the printable glyphs all differ: a glyph shared by two bytes could map
    // back to only one of them.
    EXPECT_EQ(conio::cp437_from_unicode(glyph), b) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437Table, ControlBytesShowGlyphsNotControls) {
  // Nothing raw reaches the terminal: no glyph is itself a control character.
  for (int b = 0; b < 256; ++b) {
    const auto glyph = static_cast<std::uint32_t>(conio::cp437_glyph(static_cast<std::uint8_t>(b)));
    // Three ranges are ruled out: below 0x20, 0x7F itself, and the C1 controls 0x80 to 0x9F. Some
    // terminals take U+009B alone as the start of an escape sequence.
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && !(glyph >= 0x80 && glyph < 0xA0))
        << "byte 0x" << std::hex << b << " shows U+" << glyph;
  }
}

TEST(Cp437Table, TypedCharactersOutsideThePrintableRangeAreRefused) {
  // -1 means that there is no byte for the character. Control keys do not depend on this lookup:
  // decode_key still gives 1 for Ctrl-A.
  EXPECT_EQ(conio::cp437_from_unicode(U'\0'), -1);
  EXPECT_EQ(conio::cp437_from_unicode(U'\t'), -1);
  EXPECT_EQ(conio::cp437_from_unicode(U'\x7F'), -1);
  EXPECT_EQ(conio::cp437_from_unicode(U'\u263A'), -1);
  EXPECT_EQ(conio::cp437_from_unicode(U'\u2302'), -1);
  EXPECT_EQ(conio::cp437_from_unicode(U'\u20AC'), -1);
}

TEST(Cp437Table, AsciiFallbackIsPrintableForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = conio::cp437_ascii(static_cast<std::uint8_t>(b));
    // Holds whether char is signed or not: a byte above 0x7E fails the first test as a negative
    // number or the second as a large one.
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E)
        << "byte 0x" << std::hex << b << " falls back to " << int{static_cast<unsigned char>(c)};
  }
  // Printable ASCII must fall back to itself, so plain text reads the same without the code page's
  // glyphs.
  for (int b = 0x20; b <= 0x7E; ++b) {
    EXPECT_EQ(conio::cp437_ascii(static_cast<std::uint8_t>(b)), static_cast<char>(b));
  }
  // Both ends of the table fall back to a blank, matching the blanks cp437_glyph gives for them.
  EXPECT_EQ(conio::cp437_ascii(0x00), ' ');
  EXPECT_EQ(conio::cp437_ascii(0xFF), ' ');
}

}  // namespace
