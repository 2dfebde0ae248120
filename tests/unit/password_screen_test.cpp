// The print service's password question on our own screen: masked, Esc
// gives up, control keys are not part of the answer.
#include "screens/password_screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/memory_keys.hpp"
#include "support/screen_text.hpp"

namespace tagsmith {
namespace {

using testing_support::trimmed_row;

struct Answer {
  const char* name;
  std::string keys;
  // No value means the user gave up with Esc; an empty string is a real answer, given by Enter
  // alone.
  std::optional<std::string> password;
  const char* shown;  // row 13 as the answer ends
};

class PasswordScreen : public ::testing::TestWithParam<Answer> {};

TEST_P(PasswordScreen, Answer) {
  const Answer& a = GetParam();
  testing_support::ScopedConsole console;
  console.keys().type(a.keys);
  EXPECT_EQ(ask_password("root", "127.0.0.1"), a.password);
  // The Enter or Esc that closes the answer must be used up too.
  EXPECT_EQ(console.keys().pending(), 0u);
  const conio::Screen& s = console.screen();
  EXPECT_EQ(trimmed_row(s, 8), "         The print service asks for a password.");
  EXPECT_EQ(trimmed_row(s, 10), "         Server:   127.0.0.1");
  EXPECT_EQ(trimmed_row(s, 11), "         User:     root");
  EXPECT_EQ(trimmed_row(s, 13), a.shown);
  EXPECT_EQ(trimmed_row(s, 15), "         Type the password and press Enter, or Esc to give up.");
}

// In "abx\bc" the backspace takes the x and its star away, leaving "abc" and three stars. A key
// without a character sends a zero and a second byte; 0x4B is also the letter K, so both bytes
// must be dropped to leave "ab". Esc leaves the stars standing.
const Answer kAnswers[] = {
    {"Typed", "s3cret\r", "s3cret", "         Password: ******"},
    {"Backspace", "abx\bc\r", "abc", "         Password: ***"},
    {"ControlKeysLeftOut",
     "a\tb\x01\x7F"
     "c\r",
     "abc", "         Password: ***"},
    {"KeyWithoutACharacter", std::string("a\0\x4B", 3) + "b\r", "ab", "         Password: **"},
    {"EscGivesUp", "ab\x1B", std::nullopt, "         Password: **"},
    {"EmptyAnswer", "\r", "", "         Password:"},
};

INSTANTIATE_TEST_SUITE_P(Keys, PasswordScreen, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordScreenNames, OutsideTextShownAsPlainBytes) {
  testing_support::ScopedConsole console;
  console.keys().type("\x1B");
  // Control bytes in the names are shown as question marks, one for one: the line feed after
  // "host" becomes "?", and the escape sequence in the user name stays readable as "?[2J" instead
  // of acting on the screen.
  EXPECT_EQ(ask_password("ro\x1B[2Jot", "host\n"), std::nullopt);
  EXPECT_EQ(trimmed_row(console.screen(), 10), "         Server:   host?");
  EXPECT_EQ(trimmed_row(console.screen(), 11), "         User:     ro?[2Jot");
}

}  // namespace
}  // namespace tagsmith
