// The text layer's helpers: reading UTF-8 strictly, printable bytes, counts.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "text/plural.hpp"
#include "text/printable.hpp"
#include "text/utf8.hpp"

namespace {

using tagsmith::text::count_of;
using tagsmith::text::decode_utf8;
using tagsmith::text::printable;
using tagsmith::text::utf8_length;

// For a refused input, ch is nothing and length is 0. The name ends up in the generated test's
// name, so it must be unique in the table and use only letters, digits or underscores.
struct Decoded {
  const char* name;
  std::string bytes;
  std::optional<char32_t> ch;  // nothing: no character starts there
  std::size_t length;          // bytes it takes
};

class Utf8Reading : public ::testing::TestWithParam<Decoded> {};

TEST_P(Utf8Reading, TakesAWholeValidSequenceOrNothing) {
  const Decoded& c = GetParam();
  // Starting at 0 makes the final position equal the bytes consumed, so one expected length checks
  // both functions; a refusal must leave pos at 0.
  std::size_t pos = 0;
  EXPECT_EQ(decode_utf8(c.bytes, pos), c.ch);
  EXPECT_EQ(pos, c.length);
  EXPECT_EQ(utf8_length(c.bytes), c.length);
}

// The refused rows include well-shaped bit patterns: C0 AF would give 0x2F, which fits in one
// byte, ED A0 80 gives U+D800, and F4 90 80 80 gives U+110000.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Reading,
    ::testing::Values(Decoded{"Ascii", "A", U'A', 1}, Decoded{"TwoBytes", "\xC3\xA9", U'\u00E9', 2},
                      Decoded{"ThreeBytes", "\xE2\x82\xAC", U'\u20AC', 3},
                      Decoded{"FourBytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
                      Decoded{"OnlyTheFirstOfTwo", "\xC3\xA9x", U'\u00E9', 2},
                      Decoded{"LoneContinuation", "\x80", std::nullopt, 0},
                      Decoded{"CutShort", "\xE2\x82", std::nullopt, 0},
                      Decoded{"OverlongSlash", "\xC0\xAF", std::nullopt, 0},
                      Decoded{"OverlongThreeBytes", "\xE0\x80\xAF", std::nullopt, 0},
                      Decoded{"Surrogate", "\xED\xA0\x80", std::nullopt, 0},
                      Decoded{"PastU10FFFF", "\xF4\x90\x80\x80", std::nullopt, 0},
                      Decoded{"ContinuationMissing", "\xC3(", std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Reading, ReadsOnFromWhereItWasLeft) {
  // The literal is split because b is a hex digit: joined up, \xA9b would be read as a single
  // escape.
  const std::string text =
      "a\xC3\xA9"
      "b";
  std::size_t pos = 1;
  EXPECT_EQ(decode_utf8(text, pos), U'\u00E9');
  EXPECT_EQ(pos, 3U);
  EXPECT_EQ(decode_utf8(text, pos), U'b');
  EXPECT_EQ(pos, 4U);
  // At pos 4, the string's size, there is nothing to read and the position stays put.
  EXPECT_EQ(decode_utf8(text, pos), std::nullopt);
  EXPECT_EQ(pos, 4U);
}

TEST(Printable, ShowsControlAndHighBytesAsQuestionMarksAndCutsToWidth) {
  // Replacement goes byte by byte, so C3 A9 yields two marks and 7F the third. Text shorter than
  // the width isn't padded.
  EXPECT_EQ(printable("lpd\tq\x1B[2J\xC3\xA9\x7F", 40), "lpd?q?[2J???");
  EXPECT_EQ(printable("abcdef", 4), "abcd");
  EXPECT_EQ(printable("", 4), "");
}

// Zero takes the plural. Both words are passed in whole, so irregular endings such as "addresses"
// need no rule.
TEST(CountOf, SaysOneForOneAndTheOtherWordForAnyOtherNumber) {
  EXPECT_EQ(count_of(0, "label", "labels"), "0 labels");
  EXPECT_EQ(count_of(1, "label", "labels"), "1 label");
  EXPECT_EQ(count_of(2, "address", "addresses"), "2 addresses");
  EXPECT_EQ(count_of(40, "completed record", "completed records"), "40 completed records");
}

}  // namespace
