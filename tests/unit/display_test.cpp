// The display adapter on a packet socket, where each write() arrives as one
// packet: a frame is one write, and its bytes are the fewest this terminal
// type needs. Expected bytes come from the terminfo entries of these types.
#include "console/display.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/screen.hpp"
#include "console/terminfo.hpp"

namespace {

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

class DisplayOnSocket : public ::testing::Test {
 protected:
  void open(const char* term, bool utf8) {
    std::string error;
    ASSERT_TRUE(conio::terminfo::load(term, -1, error)) << term << ": " << error;
    loaded_ = true;
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds_), 0);
    display_ = std::make_unique<conio::TerminalDisplay>(fds_[0], term, utf8);
  }
  void TearDown() override {
    display_.reset();
    if (loaded_) conio::terminfo::unload();
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  // Every write() made since the last look, one entry each.
  std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (;;) {
      std::string buf(1 << 16, '\0');
      const ssize_t n = ::recv(fds_[1], buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0) break;
      buf.resize(static_cast<std::size_t>(n));
      out.push_back(escaped(buf));
    }
    return out;
  }
  using Writes = std::vector<std::string>;

  conio::Screen screen;
  std::unique_ptr<conio::TerminalDisplay> display_;

 private:
  int fds_[2] = {-1, -1};
  bool loaded_ = false;
};

void put(conio::Screen& s, int column, int row, const std::string& text) {
  s.gotoxy(column, row);
  for (char c : text) s.put(static_cast<std::uint8_t>(c));
}

// xterm-256color: smcup, smkx, bracketed paste on.
const std::string kXtermEnter = "\\e[?1049h\\e[22;0;0t\\e[?1h\\e=\\e[?2004h";

TEST_F(DisplayOnSocket, FirstFrameIsOneWriteOfSetUpClearAndText) {
  open("xterm-256color", true);
  put(screen, 10, 5, "AB");
  display_->present(screen);
  // The start-up attribute in the terminal's own colours: sgr0 alone.
  EXPECT_EQ(writes(), Writes{kXtermEnter + "\\e(B\\e[m\\e[H\\e[2J\\e[5;10HAB"});
  display_->present(screen);
  EXPECT_EQ(writes(), Writes{}) << "an unchanged screen sends nothing";
}

TEST_F(DisplayOnSocket, EchoIsTheCharacterAloneAndThePenIsKept) {
  open("xterm-256color", true);
  screen.textcolor(15);
  screen.textbackground(1);
  screen.clear();
  put(screen, 21, 18, "Enter your choice:");
  display_->present(screen);
  // Bright white on blue: colour 15 and 4 in ANSI order.
  EXPECT_EQ(writes(), Writes{kXtermEnter +
                             "\\e(B\\e[m\\e[97m\\e[44m\\e[H\\e[2J\\e[18;21HEnter your choice:"});
  screen.put('x');
  display_->present(screen);
  EXPECT_EQ(writes(), Writes{"x"});
  screen.put('\b');
  screen.put(' ');
  screen.put('\b');
  display_->present(screen);
  EXPECT_EQ(writes(), Writes{"\\x08 \\x08"});
}

TEST_F(DisplayOnSocket, MovesAreChosenByTheirCost) {
  open("xterm-256color", true);
  display_->present(screen);
  writes();
  put(screen, 1, 3, "A   B");  // two rows down; three blanks in the same pen written again
  put(screen, 70, 3, "C");     // far to the right: to the column (a tie with 64 right)
  put(screen, 70, 4, "D");     // the next row, one column back: down and left
  screen.gotoxy(1, 10);        // six down and back to the margin
  display_->present(screen);
  EXPECT_EQ(writes(), Writes{"\\x0a\\x0aA   B\\e[70GC\\x0a\\x08D\\e[6B\\x0d"});
}

TEST_F(DisplayOnSocket, ClearedRowsAreErasedToTheirEnd) {
  open("xterm-256color", true);
  put(screen, 1, 2, std::string(60, 'x'));
  put(screen, 1, 3, "y");
  screen.gotoxy(1, 1);
  display_->present(screen);
  writes();
  screen.clear();
  display_->present(screen);
  // Sixty cells are cheaper to erase; one is cheaper to overwrite; home.
  EXPECT_EQ(writes(), Writes{"\\x0a\\e[K\\x0a \\e[H"});
}

TEST_F(DisplayOnSocket, BellsThatCameTogetherRingOnce) {
  open("xterm-256color", true);
  display_->present(screen);
  writes();
  for (int i = 0; i < 3; ++i) screen.put('\a');
  display_->present(screen);
  EXPECT_EQ(writes(), Writes{"\\x07"});
}

TEST_F(DisplayOnSocket, ControlBytesInCellsAreGlyphsNeverControls) {
  struct Case {
    bool utf8;
    std::string shown;
  };
  // 0x08 and 0x07: inverse bullet and bullet, or their ASCII stand-ins.
  for (const Case& c : {Case{true, "\u25D8\u2022"}, Case{false, "o*"}}) {
    SCOPED_TRACE(c.utf8);
    TearDown();
    open("xterm-256color", c.utf8);
    conio::Screen s;
    s.gotoxy(3, 1);
    s.put_glyph(0x08);
    s.put_glyph(0x07);
    display_->present(s);
    // Two blanks written again are cheaper than a move.
    EXPECT_EQ(writes(), Writes{kXtermEnter + "\\e(B\\e[m\\e[H\\e[2J  " + c.shown});
    EXPECT_EQ(s.beeps(), 0u);
  }
}

TEST_F(DisplayOnSocket, EightColourTerminalShowsBrightAsBold) {
  open("linux", true);
  screen.textcolor(15);
  screen.textbackground(1);
  screen.clear();
  put(screen, 2, 1, "A");
  display_->present(screen);
  // linux: no alternate screen, no keypad mode, no bracketed paste; sgr0
  // ends in SI; bold, white, blue.
  EXPECT_EQ(writes(), Writes{"\\e[m\\x0f\\e[1m\\e[37m\\e[44m\\e[H\\e[J A"});
}

TEST_F(DisplayOnSocket, GivingBackSendsTheLeavingSequencesInOneWrite) {
  open("xterm-256color", true);
  display_->present(screen);
  writes();
  display_->give_back();
  // sgr0, cnorm, rmkx, bracketed paste off, rmcup.
  EXPECT_EQ(writes(),
            Writes{"\\e(B\\e[m\\e[?12l\\e[?25h\\e[?1l\\e>\\e[?2004l\\e[?1049l\\e[23;0;0t"});
}

}  // namespace
