// Data files written by someone else: terminal commands and odd bytes in
// the fields, a huge sparse address file, and names that are not regular
// files. The terminal never receives a data byte raw, the printer gets the
// bytes as stored, nothing hangs, and nothing on disk changes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/paper.hpp"

namespace {

using testing_support::at_address_list;
using testing_support::at_menu;
using testing_support::PtySession;
using testing_support::quits_cleanly;
using testing_support::SessionOptions;
using testing_support::TempDir;
using namespace std::chrono_literals;

// Every entry of the directory with its type, permissions and, for a
// regular file, its bytes.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    std::string what = "mode " + std::to_string(st.st_mode) + " size " + std::to_string(st.st_size);
    if (S_ISREG(st.st_mode) && st.st_size < (1 << 20) && (st.st_mode & 0444) != 0) {
      what += " bytes " + testing_support::escaped(dir.read(entry.path().filename().string()));
    } else if (S_ISREG(st.st_mode)) {
      what +=
          " mtime " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    out[entry.path().filename().string()] = what;
  }
  return out;
}

bool valid_utf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    if (b < 0x80) {
      extra = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// --- Terminal commands and odd bytes in every field ------------------------

// add.dta (text: CR LF line ends). Record 0 is printed; record 1 is shown
// in the list with code page 437 glyphs; record 2 holds NUL bytes.
const std::string kRecord0 =
    "A\x1B[2J\x1B[6nB\r\n"
    "\x1B]0;pwned\x07\r\n"
    "\x08\x07\x7F\x01\x1F\r\n"
    "\xB0\xB1\xB2\xDB\xC9\xCD\xBB\r\n"
    "\x1B[31mRED\x1B[0m\r\n";
const std::string kRecord1 =
    "\x1B[31mR\x80\x81\x82\xE1\xFE\x7F\x01\r\n"
    "\x1B"
    "c\r\n"        // full reset
    "\x1B[5i\r\n"  // printer on
    "\x9D"
    "0;pwned\x9C\r\n"  // 8-bit OSC
    "\x1B[?25l\r\n";
const std::string kRecord2 = std::string("Z\0Z\r\n\0\0\r\nA\0B\r\n\0\r\nEND\r\n", 22);

// header.dta (binary: only LF ends a line, so a CR is text): a window
// title; BS, BEL, CR and leaving the alternate screen; NUL bytes; the 8-bit
// CSI asking for the cursor; a 256-colour command.
const std::string kHeaderBytes = std::string(
    "\x1B]0;pwned\x07\n\x08\x07\r\x1B[?1049l\nN\0U\0L\n\x80\x9B"
    "6n\xE1\xFE\xFF\n\x1B[38;5;123mX\n",
    10 + 1 + 11 + 1 + 5 + 1 + 7 + 1 + 12 + 1);

// Sequences the display never writes to an xterm-256color before the
// program ends: if one is in the transcript, a data byte reached the
// terminal raw.
const std::vector<std::string> kNeverSent = {
    "\x1B]0;",        "pwned",
    "\x1B[6n",        "\x1B[?1049l",
    "\x1B[38;5;123m", std::string{'\x1B', 'c'},
    "\x1B[5i",        std::string(1, '\0'),
    "A\x1B[2J",
};

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The label of record 0 under the hostile header, by the label layout:
// every first line is short, so the inner width is 50; each line's fill
// counts are worked out beside it.
std::string expected_label() {
  const std::string esc = "\x1B";
  const std::string bar = "\xBA";
  const std::string dw_on = esc + "W\x01";
  const std::string dw_off = esc + "W";
  std::string out = esc + "G";
  out += "\xC9" + std::string(50, '\xCD') + "\xBB\n";
  out += bar + "  FROM:" + spaces(43) + bar + "\n";
  // s = 11, double width: measure 20, d = 30: 16 spaces, 15 after.
  out += bar + spaces(16) + dw_on + "\x1B]0;pwned\x07" + dw_off + spaces(15) + bar + "\n";
  // s = 12: d = 38: 20 spaces, 19 after.
  out += bar + spaces(20) + "\x08\x07\r\x1B[?1049l" + spaces(19) + bar + "\n";
  // The NUL line: checked on paper below, not here.
  out += "@NUL@";
  // s = 8: d = 42: 22 spaces, 21 after.
  out += bar + spaces(22) +
         "\x80\x9B"
         "6n\xE1\xFE\xFF" +
         spaces(21) + bar + "\n";
  // s = 13: d = 37: 19 spaces, 19 after.
  out += bar + spaces(19) + "\x1B[38;5;123mX" + spaces(19) + bar + "\n";
  for (int i = 0; i < 2; ++i) out += "\xCC" + std::string(50, '\xCD') + "\xB9\n";
  out += bar + "  TO:" + spaces(45) + bar + "\n";
  // s = 11, double width: 16 spaces, 15 after.
  out += bar + spaces(16) + dw_on + "A\x1B[2J\x1B[6nB" + dw_off + spaces(15) + bar + "\n";
  // s = 11: d = 39: 20 spaces, 20 after.
  out += bar + spaces(20) + "\x1B]0;pwned\x07" + spaces(20) + bar + "\n";
  // s = 6: d = 44: 23 spaces, 22 after.
  out += bar + spaces(23) + "\x08\x07\x7F\x01\x1F" + spaces(22) + bar + "\n";
  // s = 8: d = 42: 22 spaces, 21 after.
  out += bar + spaces(22) + "\xB0\xB1\xB2\xDB\xC9\xCD\xBB" + spaces(21) + bar + "\n";
  // s = 13: d = 37: 19 spaces, 19 after.
  out += bar + spaces(19) + "\x1B[31mRED\x1B[0m" + spaces(19) + bar + "\n";
  out += "\xC8" + std::string(50, '\xCD') + "\xBC\n\n";
  out += esc + "H\f";
  return out;
}

struct LocaleCase {
  const char* name;
  const char* lang;
  bool utf8;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

// The hostile files in a folder of their own, the printer's file in
// another; each test below looks at one thing the same visit must keep.
class HostileFields : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void SetUp() override {
    dir_.write("tagsmt.cfg", "C\n");
    dir_.write("header.dta", kHeaderBytes);
    dir_.write("add.dta", kRecord0 + kRecord1 + kRecord2);
    ASSERT_EQ(kRecord2.size(), 22u);
    ASSERT_EQ(kHeaderBytes.size(), 50u);
    before_ = snapshot(dir_);
  }

  SessionOptions options() const {
    return testing_support::in_folder(dir_,
                                      {.lang = GetParam().lang, .printer = out_.file("label.prn")});
  }

  // The address list's first page: records 0 and 1.
  static ::testing::AssertionResult open_list(PtySession& s) {
    if (auto at = at_menu(s); !at) return at;
    s.type("2");
    return at_address_list(s);
  }

  // From the open list: prints record 0, then record 2 too, for the NUL
  // bytes; back at the menu.
  static ::testing::AssertionResult print_records_0_and_2(PtySession& s) {
    s.type("1");
    s.enter();
    if (auto at = at_menu(s); !at) return at;
    s.type("2");
    if (auto at = at_address_list(s); !at) return at;
    s.type("3");
    s.enter();
    return at_menu(s);
  }

  TempDir dir_;
  TempDir out_;
  std::map<std::string, std::string> before_;
};

TEST_P(HostileFields, TheListShowsEveryByteAsAPrintableCharacter) {
  const LocaleCase& c = GetParam();
  PtySession s(options());
  ASSERT_TRUE(open_list(s));
  if (c.utf8) {
    // Each byte as its code page 437 glyph: ESC is the left arrow.
    EXPECT_EQ(s.row_text(1), "                1        A\u2190[2J\u2190[6nB");
    EXPECT_EQ(s.row_text(2),
              "                2        \u2190[31mR\u00C7\u00FC\u00E9\u00DF\u25A0\u2302\u263A");
  } else {
    // Without UTF-8 every cell still holds a printable character.
    for (int row = 1; row <= 3; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const char32_t ch = s.cell(column, row).ch;
        EXPECT_TRUE(ch == 0 || (ch >= 0x20 && ch < 0x7F))
            << "column " << column << " row " << row << "\n"
            << s.dump();
      }
    }
    EXPECT_EQ(s.text(26, 1, 10).substr(0, 1), "A");
    EXPECT_EQ(s.text(26, 1, 10).substr(2, 3), "[2J");
  }
  // The data's colour command did not change the colours, nor its clear
  // command the screen: the texts around stay, in the configured colours.
  EXPECT_EQ(s.dos_attribute(31, 2), 0x1F) << s.dump();
  EXPECT_EQ(s.dos_attribute(26, 1), 0x1F) << s.dump();
  EXPECT_TRUE(s.alt_screen());
}

TEST_P(HostileFields, NothingRawReachesTheTerminal) {
  const LocaleCase& c = GetParam();
  PtySession s(options());
  ASSERT_TRUE(open_list(s));
  ASSERT_TRUE(print_records_0_and_2(s));
  const std::string session = s.transcript();
  for (const std::string& seq : kNeverSent) {
    EXPECT_EQ(session.find(seq), std::string::npos)
        << "sent to the terminal: " << testing_support::escaped(seq);
  }
  if (c.utf8) {
    EXPECT_TRUE(valid_utf8(session)) << "a raw byte of 0x80 or above reached the terminal";
  } else {
    for (char ch : session) {
      ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "raw high byte reached the terminal";
    }
  }
}

TEST_P(HostileFields, ThePrinterGetsTheStoredBytes) {
  PtySession s(options());
  ASSERT_TRUE(open_list(s));
  ASSERT_TRUE(print_records_0_and_2(s));
  // The printer gets each stored line's bytes exactly.
  const std::string printed = out_.read("label.prn");
  const std::string label = expected_label();
  const auto nul_at = label.find("@NUL@");
  ASSERT_NE(nul_at, std::string::npos);
  ASSERT_GE(printed.size(), label.size() - 5);
  EXPECT_EQ(testing_support::escaped(printed.substr(0, nul_at)),
            testing_support::escaped(label.substr(0, nul_at)));
  const std::string after_nul = label.substr(nul_at + 5);
  const auto second_label = printed.find("\x1BH\f");
  ASSERT_NE(second_label, std::string::npos);
  const std::string first = printed.substr(0, second_label + 3);
  ASSERT_GE(first.size(), after_nul.size());
  EXPECT_EQ(testing_support::escaped(first.substr(first.size() - after_nul.size())),
            testing_support::escaped(after_nul));
  // No NUL byte is ever printed, and the label of the NUL record is whole
  // on paper from its TO heading down (the header above it holds escapes
  // of its own, which the paper count would take as commands).
  EXPECT_EQ(printed.find('\0'), std::string::npos);
  const std::string nul_label = printed.substr(second_label + 3);
  const testing_support::Paper paper = testing_support::print_on_paper(nul_label);
  ASSERT_EQ(paper.pages.size(), 1u);
  ASSERT_EQ(paper.pages[0].lines.size(), 17u);
  for (std::size_t i = 9; i < 16; ++i) {
    EXPECT_EQ(paper.pages[0].lines[i].columns(), 52) << "line " << i + 1;
  }
}

TEST_P(HostileFields, NothingOnDiskChangesWithoutASave) {
  PtySession s(options());
  ASSERT_TRUE(open_list(s));
  ASSERT_TRUE(print_records_0_and_2(s));
  ASSERT_TRUE(quits_cleanly(s));
  EXPECT_EQ(snapshot(dir_), before_) << "a data file changed without a save";
}

INSTANTIATE_TEST_SUITE_P(Locales, HostileFields,
                         ::testing::Values(LocaleCase{"Utf8", "C.UTF-8", true},
                                           LocaleCase{"PlainC", "C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A huge sparse address file ------------------------------------------

struct SparseCase {
  const char* name;
  std::string start;  // real bytes before the hole
};

void PrintTo(const SparseCase& c, std::ostream* os) { *os << c.name; }

class HugeSparseAddressFile : public ::testing::TestWithParam<SparseCase> {};

// Time from start to the menu, for the given directory.
std::chrono::milliseconds start_to_menu(const TempDir& dir, const TempDir& out) {
  const auto started = std::chrono::steady_clock::now();
  PtySession s(testing_support::in_folder(dir, {.printer = out.file("label.prn")}));
  EXPECT_TRUE(at_menu(s, 20s));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  EXPECT_TRUE(quits_cleanly(s));
  return took;
}

TEST_P(HugeSparseAddressFile, MenuAppearsQuicklyAndTheFileStaysAsItWas) {
  TempDir out;
  // The same start with a small file, to set the time apart from the
  // program's own start-up.
  TempDir small;
  small.write("tagsmt.cfg", "C\n");
  small.write("add.dta", GetParam().start);
  const auto baseline = start_to_menu(small, out);

  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  dir.write("add.dta", GetParam().start);
  {
    const int fd = ::open(dir.file("add.dta").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  const auto before = snapshot(dir);
  const auto took = start_to_menu(dir, out);
  // Reading stops after what the table takes (200 lines of at most 40
  // bytes), so the gigabyte costs next to nothing.
  EXPECT_LT(took - baseline, 100ms)
      << "start to menu " << took.count() << " ms, with a small file " << baseline.count() << " ms";
  EXPECT_LT(took, 1000ms);
  EXPECT_EQ(snapshot(dir), before);
}

std::string many_records(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "NAME " + std::to_string(i) + "\r\n\r\n\r\n\r\n\r\n";
  return out;
}

INSTANTIATE_TEST_SUITE_P(Starts, HugeSparseAddressFile,
                         ::testing::Values(SparseCase{"AllHole", ""},
                                           SparseCase{"TwoRecordsThenHole", many_records(2)},
                                           SparseCase{"FullTableThenHole", many_records(45)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Data file names that are not readable files ---------------------------

enum class Kind { directory, fifo, unreadable };

struct OddFileCase {
  const char* name;
  const char* file;
  Kind kind;
};

void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }

class OddDataFile : public ::testing::TestWithParam<OddFileCase> {};

TEST_P(OddDataFile, MenuAppearsNothingHangsNothingChanges) {
  const OddFileCase& c = GetParam();
  TempDir dir;
  TempDir out;
  dir.write("tagsmt.cfg", "C\n");
  const std::string header = "OLD HEADER\n\n\n\n\n";
  const std::string address = "JOHN SMITH\r\n\r\n\r\n\r\n\r\n";
  if (std::string(c.file) != "header.dta") dir.write("header.dta", header);
  if (std::string(c.file) != "add.dta") dir.write("add.dta", address);
  switch (c.kind) {
    case Kind::directory: ASSERT_EQ(::mkdir(dir.file(c.file).c_str(), 0755), 0); break;
    case Kind::fifo: ASSERT_EQ(::mkfifo(dir.file(c.file).c_str(), 0644), 0); break;
    case Kind::unreadable:
      dir.write(c.file, std::string(c.file) == "header.dta" ? header : address);
      ASSERT_EQ(::chmod(dir.file(c.file).c_str(), 0), 0);
      break;
  }
  const auto before = snapshot(dir);
  SessionOptions options = testing_support::in_folder(dir, {.printer = out.file("label.prn")});
  if (c.kind == Kind::unreadable && ::geteuid() == 0) {
    // Root reads a file whatever its permissions: the program runs as an
    // ordinary user instead, in a folder that user may enter.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", options.program};
    options.program = "/usr/bin/setpriv";
  }

  PtySession s(options);
  ASSERT_TRUE(at_menu(s));
  s.type("2");
  ASSERT_TRUE(at_address_list(s));
  const bool address_loaded = std::string(c.file) != "add.dta";
  EXPECT_EQ(s.row_text(1),
            address_loaded ? "                1        JOHN SMITH" : "                1")
      << s.dump();
  s.type("1");
  s.enter();
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(quits_cleanly(s));

  const testing_support::Paper paper = testing_support::print_on_paper(out.read("label.prn"));
  ASSERT_EQ(paper.pages.size(), 1u);
  ASSERT_GE(paper.pages[0].lines.size(), 3u);
  const bool header_loaded = std::string(c.file) != "header.dta";
  // Line 3 holds header line 1 in double width: 16 blanks, two columns a
  // character, then 14 blanks (the space after ESC W takes none).
  const std::string line3 = paper.pages[0].lines[2].text();
  EXPECT_EQ(line3.substr(1, 50),
            header_loaded ? spaces(16) + "OOLLDD  HHEEAADDEERR" + spaces(14) : spaces(50))
      << testing_support::escaped(line3);
  EXPECT_EQ(snapshot(dir), before) << "a data file changed without a save";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddDataFile,
    ::testing::Values(OddFileCase{"HeaderIsADirectory", "header.dta", Kind::directory},
                      OddFileCase{"HeaderIsAFifo", "header.dta", Kind::fifo},
                      OddFileCase{"HeaderUnreadable", "header.dta", Kind::unreadable},
                      OddFileCase{"AddressesAreADirectory", "add.dta", Kind::directory},
                      OddFileCase{"AddressesAreAFifo", "add.dta", Kind::fifo},
                      OddFileCase{"AddressesUnreadable", "add.dta", Kind::unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
