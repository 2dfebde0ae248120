// The screens and keys of the real program under each common terminal type,
// in a UTF-8 locale and in the C locale (where glyphs fall back to ASCII).
// libvterm emulates an xterm whatever TERM says; it still reads the texts and
// SGR colours that the program sends for any of these types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "e2e/harness/terminal_keys.hpp"

namespace {

using testing_support::at_address_list;
using testing_support::at_invalid_choice;
using testing_support::at_menu;
using testing_support::at_quit_question;
using testing_support::kListPrompt;
using testing_support::kNote;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using testing_support::Text;

// --- Terminal types -------------------------------------------------------

enum class Palette { sixteen, eight, none };

struct TermType {
  const char* term;
  Palette palette;
  bool has_navigation_keys;  // Home, End, PgUp, PgDn, F11, F12 in terminfo
};

const std::vector<TermType> kTermTypes = {
    {"xterm-256color", Palette::sixteen, true},
    {"xterm", Palette::eight, true},
    {"screen-256color", Palette::sixteen, true},
    {"tmux-256color", Palette::sixteen, true},
    {"linux", Palette::eight, true},
    {"vt100", Palette::none, false},
};

struct RenderCase {
  TermType type;
  const char* lang;
};

std::vector<RenderCase> render_cases() {
  std::vector<RenderCase> out;
  for (const TermType& t : kTermTypes) {
    out.push_back({t, "C.UTF-8"});
    out.push_back({t, "C"});
  }
  return out;
}

std::string case_name(const RenderCase& c) {
  std::string name = std::string(c.type.term) + (std::string(c.lang) == "C" ? "_LangC" : "_Utf8");
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

bool utf8(const RenderCase& c) { return std::string(c.lang) != "C"; }

::testing::AssertionResult known_to_terminfo(const std::string& term) {
  if (testing_support::terminfo_knows(term)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "terminfo has no entry for " << term
         << " on this machine: install ncurses-term (scripts/deps.sh --test)";
}

// --- Screens ----------------------------------------------------------------

::testing::AssertionResult at_label_entry_line(PtySession& s, int k, int count) {
  auto shown = s.wait_screen(10, 4 + k, "Enter Line " + std::to_string(k) + "  ", 24, 4 + k);
  if (!shown) return shown;
  const std::string counted = "Number of Labels in File " + std::to_string(count);
  if (s.row_text(23) != std::string(9, ' ') + counted || s.text(10, 22, 43) != kNote) {
    return ::testing::AssertionFailure()
           << "not the label entry screen for record " << count << "\n"
           << s.dump();
  }
  return shown;
}

::testing::AssertionResult at_header_line_1(PtySession& s) {
  auto shown = s.wait_screen(10, 5, "Enter Line 1   ", 25, 5);
  if (!shown) return shown;
  if (s.text(10, 22, 43) != kNote || !s.row_text(23).empty()) {
    return ::testing::AssertionFailure() << "not the header screen\n" << s.dump();
  }
  return shown;
}

// Exactly these texts on screen, every other cell blank.
::testing::AssertionResult screen_is(const PtySession& s, const std::vector<Text>& texts) {
  for (int row = 1; row <= 25; ++row) {
    // Build the expected row as UTF-8: blanks up to each text, then the text.
    std::string expected;
    int column = 1;
    std::vector<const Text*> here;
    for (const Text& t : texts) {
      if (t.row == row) here.push_back(&t);
    }
    for (const Text* t : here) {
      while (column < t->column) {
        expected.push_back(' ');
        ++column;
      }
      expected += t->text;
      for (unsigned char ch : t->text) {
        if ((ch & 0xC0) != 0x80) ++column;  // one column per character
      }
    }
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    if (s.row_text(row) != expected) {
      return ::testing::AssertionFailure()
             << "row " << row << " should read \"" << expected << "\"\n"
             << s.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Bright white on blue (configuration "C", attribute 0x1F) as this terminal
// can show it: ANSI blue is 4; bright white is colour 15 with 16 colours,
// white (7) and bold with 8, and bold in the default colours with none.
::testing::AssertionResult bright_white_on_blue(const PtySession& s, Palette palette) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const testing_support::CellInfo c = s.cell(column, row);
      const bool blank = c.ch == 0 || c.ch == U' ';
      bool ok = false;
      switch (palette) {
        case Palette::sixteen:
          ok = c.fg.index == 15 && c.bg.index == 4 && !c.bold && !c.reverse;
          break;
        case Palette::eight: ok = c.fg.index == 7 && c.bg.index == 4 && c.bold && !c.reverse; break;
        case Palette::none:
          // A blank cell's boldness cannot be seen; its colours can.
          ok = c.fg.is_default && c.bg.is_default && (blank || c.bold) && !c.reverse;
          break;
      }
      if (palette != Palette::none && s.dos_attribute(column, row) != 0x1F) ok = false;
      if (!ok) {
        return ::testing::AssertionFailure()
               << "column " << column << " row " << row << ": fg "
               << (c.fg.is_default ? std::string("default") : std::to_string(c.fg.index)) << ", bg "
               << (c.bg.is_default ? std::string("default") : std::to_string(c.bg.index))
               << ", bold " << c.bold << ", reverse " << c.reverse << "\n"
               << s.dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// In the C locale only ASCII may reach the terminal.
::testing::AssertionResult ascii_only(const std::string& transcript) {
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    const auto b = static_cast<unsigned char>(transcript[i]);
    if (b >= 0x80) {
      const std::size_t from = i < 40 ? 0 : i - 40;
      return ::testing::AssertionFailure()
             << "byte 0x" << std::hex << int{b} << std::dec << " sent to the terminal at offset "
             << i << ": " << testing_support::escaped(transcript.substr(from, 80));
    }
  }
  return ::testing::AssertionSuccess();
}

// add.dta: JOHN SMITH, ACME, and a record whose first line holds code page
// 437 letters and box glyphs (0x80 C-cedilla, 0x81 u-umlaut, 0x82 e-acute,
// 0xB0 light shade, 0xC9 0xCD 0xBB a double top frame).
const std::string kAddressFile =
    "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n"
    "ACME SUPPLY CO\r\n12 MAIN ST\r\nSPRINGFIELD\r\n\r\n\r\n"
    "CAF\x82 \xC9\xCD\xBB \x81"
    "BER \x80"
    "A \xB0\r\n1 RUE\r\nPARIS\r\n\r\n\r\n";
// How the terminal must show that first line.
const std::string kGlyphLineUtf8 =
    "CAF\u00E9 \u2554\u2550\u2557 \u00FC"
    "BER \u00C7"
    "A \u2591";
const std::string kGlyphLineAscii = "CAFe +=+ uBER CA #";

class TerminalScreens : public ::testing::TestWithParam<RenderCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(known_to_terminfo(GetParam().type.term));
    dir_.write("tagsmt.cfg", "C\n");
    dir_.write("add.dta", kAddressFile);
  }
  SessionOptions options() const {
    return testing_support::in_folder(
        dir_, {.term = GetParam().type.term, .lang = GetParam().lang, .printer = "printer.prn"});
  }
  TempDir dir_;
};

TEST_P(TerminalScreens, MainMenu) {
  PtySession s(options());
  ASSERT_TRUE(at_menu(s));
  EXPECT_TRUE(screen_is(s, testing_support::menu_texts()));
  EXPECT_TRUE(bright_white_on_blue(s, GetParam().type.palette));
  if (!utf8(GetParam())) {
    EXPECT_TRUE(ascii_only(s.transcript()));
  }
}

TEST_P(TerminalScreens, LabelEntryWithTypedText) {
  PtySession s(options());
  ASSERT_TRUE(at_menu(s));
  s.type("3");
  ASSERT_TRUE(at_label_entry_line(s, 1, 3));
  s.type("HELLO WORLD");
  s.enter();
  ASSERT_TRUE(at_label_entry_line(s, 2, 3));
  s.type("9 ELM ST");
  ASSERT_TRUE(s.wait_cursor(32, 6));
  EXPECT_TRUE(screen_is(s, {
                               {10, 5, "Enter Line 1  HELLO WORLD"},
                               {10, 6, "Enter Line 2  9 ELM ST"},
                               {10, 22, kNote},
                               {10, 23, "Number of Labels in File 3"},
                           }));
  EXPECT_TRUE(bright_white_on_blue(s, GetParam().type.palette));
  if (!utf8(GetParam())) {
    EXPECT_TRUE(ascii_only(s.transcript()));
  }
}

TEST_P(TerminalScreens, AddressListWithCodePage437Line) {
  PtySession s(options());
  ASSERT_TRUE(at_menu(s));
  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  EXPECT_TRUE(
      screen_is(s, {
                       {17, 1, "1        JOHN SMITH"},
                       {17, 2, "2        ACME SUPPLY CO"},
                       {17, 3, "3        " + (utf8(GetParam()) ? kGlyphLineUtf8 : kGlyphLineAscii)},
                       {10, 23, kListPrompt},
                   }));
  EXPECT_TRUE(bright_white_on_blue(s, GetParam().type.palette));
  if (!utf8(GetParam())) {
    EXPECT_TRUE(ascii_only(s.transcript()));
  }
  // And away again: the list ends and the menu is back.
  s.type("q");
  s.enter();
  EXPECT_TRUE(at_menu(s));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalScreens, ::testing::ValuesIn(render_cases()),
                         [](const auto& info) { return case_name(info.param); });

// --- Keys as each terminal sends them ----------------------------------------

class TerminalKeys : public ::testing::TestWithParam<TermType> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(known_to_terminfo(GetParam().term));
    dir_.write("tagsmt.cfg", "C\n");
    dir_.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n");
  }
  std::string key(const char* capability) const {
    std::string bytes = testing_support::terminfo_string(GetParam().term, capability);
    EXPECT_FALSE(bytes.empty()) << GetParam().term << " has no " << capability;
    return bytes;
  }
  SessionOptions options() const {
    return testing_support::in_folder(dir_, {.term = GetParam().term, .printer = "printer.prn"});
  }
  TempDir dir_;
};

// Terminfo gives these types the sequences their keys really send (in
// keypad-transmit mode); a few written out by hand.
TEST(TerminalKeysTerminfo, SequencesAreTheTerminalsOwn) {
  struct Want {
    const char* term;
    const char* capability;
    const char* bytes;
  };
  const Want wants[] = {
      {"xterm-256color", "kcub1", "\x1bOD"},
      {"xterm-256color", "khome", "\x1bOH"},
      {"xterm-256color", "kf1", "\x1bOP"},
      {"xterm", "kend", "\x1bOF"},
      {"screen-256color", "khome", "\x1b[1~"},
      {"tmux-256color", "kend", "\x1b[4~"},
      {"linux", "kf1", "\x1b[[A"},
      {"linux", "kf5", "\x1b[[E"},
      {"linux", "khome", "\x1b[1~"},
      {"linux", "kend", "\x1b[4~"},
      {"linux", "kcub1", "\x1b[D"},
      {"vt100", "kcub1", "\x1bOD"},
      {"vt100", "kbs", "\b"},
      {"vt100", "kf10", "\x1bOx"},
  };
  for (const Want& w : wants) {
    ASSERT_TRUE(known_to_terminfo(w.term));
    EXPECT_EQ(testing_support::escaped(testing_support::terminfo_string(w.term, w.capability)),
              testing_support::escaped(w.bytes))
        << w.term << " " << w.capability;
  }
}

TEST_P(TerminalKeys, EditingKeysAtAnEntryLine) {
  PtySession s(options());
  ASSERT_TRUE(at_menu(s));
  s.type("3");
  ASSERT_TRUE(at_label_entry_line(s, 1, 1));
  s.type("ABCD");
  ASSERT_TRUE(s.wait_screen(24, 5, "ABCD", 28, 5));
  s.send_raw(key("kcub1"));  // Left: drops the last character
  ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1  ABC ", 27, 5));
  s.send_raw(key("kbs"));  // Backspace: the same
  ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1  AB  ", 26, 5));
  // Right, Up and Down are keys without a character: ignored at a line.
  s.send_raw(key("kcuf1") + key("kcuu1") + key("kcud1") + "Z");
  ASSERT_TRUE(s.wait_screen(10, 5, "Enter Line 1  ABZ ", 27, 5));
  s.enter();
  for (int k = 2; k <= 5; ++k) {
    ASSERT_TRUE(at_label_entry_line(s, k, 1));
    s.enter();
  }
  ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
  s.type("n");
  ASSERT_TRUE(at_menu(s));
  EXPECT_EQ(testing_support::escaped(dir_.read("add.dta")),
            testing_support::escaped("JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n"
                                     "ABZ\r\n\r\n\r\n\r\n\r\n"));
}

// What the scan code of a key does when the next main menu takes it as its
// choice (after the key's first byte, 0, answered the Quit question).
enum class Then { invalid_choice, quit_question, label_entry, header_screen };

struct NavKey {
  const char* name;
  const char* capability;
  bool navigation;  // missing from terminals without Home, End, PgUp, PgDn, F11, F12
  Then at_quit;     // scan code 0x47 G, 0x4F O, 0x49 I, 0x51 Q, 0x3B-0x44 ;..D, 0x85, 0x86
};

const std::vector<NavKey> kNavKeys = {
    {"Home", "khome", true, Then::invalid_choice},  // 0x47
    {"End", "kend", true, Then::invalid_choice},    // 0x4F
    {"PgUp", "kpp", true, Then::invalid_choice},    // 0x49
    {"PgDn", "knp", true, Then::quit_question},     // 0x51 "Q"
    {"F1", "kf1", false, Then::invalid_choice},     // 0x3B
    {"F2", "kf2", false, Then::invalid_choice},    {"F3", "kf3", false, Then::invalid_choice},
    {"F4", "kf4", false, Then::invalid_choice},    {"F5", "kf5", false, Then::invalid_choice},
    {"F6", "kf6", false, Then::invalid_choice},    // 0x40 "@"
    {"F7", "kf7", false, Then::label_entry},       // 0x41 "A"
    {"F8", "kf8", false, Then::invalid_choice},    // 0x42 "B"
    {"F9", "kf9", false, Then::header_screen},     // 0x43 "C"
    {"F10", "kf10", false, Then::invalid_choice},  // 0x44 "D"
    {"F11", "kf11", true, Then::invalid_choice},   // 0x85
    {"F12", "kf12", true, Then::invalid_choice},   // 0x86
};

TEST_P(TerminalKeys, KeysWithoutACharacterAtTheMenuAndTheQuitQuestion) {
  PtySession s(options());
  ASSERT_TRUE(at_menu(s));
  int held = 1;  // records in add.dta; F7 adds one
  for (const NavKey& k : kNavKeys) {
    SCOPED_TRACE(std::string(GetParam().term) + " " + k.name);
    const std::string bytes = testing_support::terminfo_string(GetParam().term, k.capability);
    if (k.navigation && !GetParam().has_navigation_keys) {
      // This terminal has no such key: nothing to send.
      EXPECT_TRUE(bytes.empty()) << "terminfo now gives " << testing_support::escaped(bytes);
      continue;
    }
    ASSERT_FALSE(bytes.empty()) << "no " << k.capability << " in terminfo";

    // At the main menu: 0 is an invalid choice and the scan code satisfies
    // its wait, so the "5" that follows reaches a fresh menu.
    s.send_raw(bytes + "5");
    ASSERT_TRUE(at_quit_question(s));

    // At the Quit question: 0 is not "Y"; the next menu takes the scan code.
    s.send_raw(bytes);
    switch (k.at_quit) {
      case Then::invalid_choice:
        ASSERT_TRUE(at_invalid_choice(s));
        s.type("x");
        break;
      case Then::quit_question:
        // The same screen again; a second PgDn and "n" must still land on the menu.
        ASSERT_TRUE(at_quit_question(s));
        s.type("n");
        ASSERT_TRUE(at_menu(s));
        // From the invalid-choice screen, the 0 ends its wait and the scan
        // code "Q" brings the Quit question: this one can be seen.
        s.type("x");
        ASSERT_TRUE(at_invalid_choice(s));
        s.send_raw(bytes);
        ASSERT_TRUE(at_quit_question(s));
        s.type("n");
        break;
      case Then::label_entry:
        ASSERT_TRUE(at_label_entry_line(s, 1, held));
        ++held;
        s.send_raw("\r\r\r\r\r");
        ASSERT_TRUE(s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21));
        s.type("n");
        break;
      case Then::header_screen:
        ASSERT_TRUE(at_header_line_1(s));
        s.send_raw("\r\r\r\r\r");
        break;
    }
    ASSERT_TRUE(at_menu(s));
  }
  EXPECT_TRUE(quits_cleanly(s));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeys, ::testing::ValuesIn(kTermTypes),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace

// --- Keys from a terminal that is not quite what TERM says -------------------

namespace {

// Sequences of other terminals (PuTTY, rxvt, a Linux console) that an xterm
// terminfo entry does not list, and the keypad in application mode, which
// the display turns on (smkx): each must arrive as one key, never as Esc and
// letters.
TEST(ForeignKeysE2E, SequencesOutsideTerminfoAreStillOneKey) {
  const char* const foreign[] = {
      "\x1b[1~", "\x1b[4~", "\x1b[7~", "\x1b[8~", "\x1b[11~", "\x1b[12~", "\x1b[15~",
      "\x1b[[A", "\x1b[[E", "\x1b[A",  "\x1b[H",  "\x1b[F",   "\x1bOA",
  };
  for (const char* term : {"xterm", "xterm-256color"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.write("tagsmt.cfg", "C\n");
    PtySession s(testing_support::in_folder(dir, {.term = term, .printer = "printer.prn"}));
    ASSERT_TRUE(at_menu(s));
    for (const char* bytes : foreign) {
      SCOPED_TRACE(testing_support::escaped(bytes));
      // A key without a character: its 0 is an invalid choice, its scan
      // code ends that screen's wait, and the "5" finds a fresh menu.
      s.send_raw(std::string(bytes) + "5");
      ASSERT_TRUE(at_quit_question(s));
      s.type("n");
      ASSERT_TRUE(at_menu(s));
    }
    // Keypad digits and Enter in application mode are the characters on
    // the keys: 5 is Quit, Enter is no "Y", 1 changes the header.
    s.send_raw("\x1bOu");
    ASSERT_TRUE(at_quit_question(s));
    s.send_raw("\x1bOM");
    ASSERT_TRUE(at_menu(s));
    s.send_raw("\x1bOq");
    ASSERT_TRUE(at_header_line_1(s));
    s.send_raw("\x1bOx\x1bOp\r\r\r\r\r");
    ASSERT_TRUE(at_menu(s));
    EXPECT_TRUE(quits_cleanly(s));
    EXPECT_EQ(dir.read("header.dta"), "80\n\n\n\n\n");
  }
}

}  // namespace
