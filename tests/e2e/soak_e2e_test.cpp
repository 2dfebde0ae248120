// A long run of random keys into the real program, with the printer on
// descriptor 4: afterwards it still quits cleanly, gives the terminal back,
// its data files load, and every label it printed is whole.
//
// The keys come from a fixed seed; TAGSMITH_SOAK_SEED=n replays another run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"
#include "store/address_record.hpp"
#include "store/datafiles.hpp"
#include "support/paper.hpp"

namespace {

using testing_support::PtySession;
using testing_support::SessionOptions;
using testing_support::TempDir;
using namespace std::chrono_literals;

constexpr int kKeystrokes = 20000;
constexpr std::uint32_t kSeed = 20240611;

const std::string kListPrompt =
    "Type P for previous page, M for More, Q to quit, or Number of Address.";

// Records in add.dta before the run: they must come through it unchanged.
const std::vector<std::vector<std::string>> kSeedRecords = {
    {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""},
    {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "USA", ""},
};

// One keystroke as xterm sends it (cursor keys in application mode).
// Never "y" or "Y": the Quit question must not end the run early, and
// every label entry screen ends after its record.
class KeyMix {
 public:
  explicit KeyMix(std::uint32_t seed) : rng_(seed) {}

  std::string next() {
    const std::uint32_t pick = rng_() % 100;
    if (pick < 22) return std::string(1, static_cast<char>('1' + rng_() % 5));   // menu digits
    if (pick < 32) return std::string(1, "csafqCSAFQ"[rng_() % 10]);             // menu letters
    if (pick < 44) return std::string(1, static_cast<char>('0' + rng_() % 10));  // digits
    if (pick < 58) return letter();
    if (pick < 61) return " ";
    if (pick < 64) return std::string(1, "mpMP"[rng_() % 4]);  // paging in the list
    if (pick < 80) return "\r";                                // Enter
    if (pick < 86) return "\x7f";                              // Backspace
    if (pick < 95) {
      static const char* const kCursor[] = {"\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD"};
      return kCursor[rng_() % 4];
    }
    static const char* const kOther[] = {"\x1bOH",   "\x1bOF",   "\x1b[5~",  "\x1b[6~",
                                         "\x1bOP",   "\x1b[15~", "\x1b[18~", "\x1b[20~",
                                         "\x1b[24~", "\x1b[3~",  "\x1b[2~",  "n"};
    return kOther[rng_() % (sizeof kOther / sizeof kOther[0])];
  }

  int batch_size() { return 1 + static_cast<int>(rng_() % 8); }

 private:
  std::string letter() {
    for (;;) {
      const char c = static_cast<char>((rng_() % 2 ? 'a' : 'A') + rng_() % 26);
      if (c != 'y' && c != 'Y') return std::string(1, c);
    }
  }
  std::mt19937 rng_;
};

std::uint32_t soak_seed() {
  if (const char* given = std::getenv("TAGSMITH_SOAK_SEED")) {
    return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
  }
  return kSeed;
}

bool at_menu(const PtySession& s) {
  return s.text(21, 18, 18) == "Enter your choice:" && s.text(28, 3, 8) == "Tagsmith" &&
         s.cursor() == std::pair{39, 18};
}

bool in_address_list(const PtySession& s) {
  return s.text(10, 23, static_cast<int>(kListPrompt.size())) == kListPrompt &&
         s.cursor().second == 24;
}

// Lets the program settle and takes everything it wrote.
void drain(PtySession& s, std::chrono::milliseconds quiet) {
  (void)s.wait_until([] { return true; }, "output to stop", 10s, quiet);
}

// Whatever screen is open, Enter finishes it (entry lines, questions, key
// waits); the address list needs "q" to end.
::testing::AssertionResult back_to_menu(PtySession& s) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    drain(s, 150ms);
    if (at_menu(s)) return ::testing::AssertionSuccess();
    s.send_raw(in_address_list(s) ? "q\r" : "\r");
  }
  return ::testing::AssertionFailure() << "no way back to the main menu\n" << s.dump();
}

// Restores the working directory however the test ends.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) previous_ = buf;
    ok_ = ::chdir(path.c_str()) == 0;
  }
  ~InDirectory() {
    if (!previous_.empty()) (void)::chdir(previous_.c_str());
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

// A stored line: at most 39 typed characters, all printable, then LF, NUL
// inside the field.
::testing::AssertionResult well_formed_line(const char* field, const std::string& where) {
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(tagsmith::kFieldSize) && field[length] != '\0') {
    ++length;
  }
  if (length == static_cast<std::size_t>(tagsmith::kFieldSize)) {
    return ::testing::AssertionFailure() << where << ": no NUL in the field";
  }
  const std::string line(field, length);
  if (line.empty() || line.back() != '\n' || length > 40) {
    return ::testing::AssertionFailure()
           << where << ": not a stored line: \"" << testing_support::escaped(line) << "\"";
  }
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b < 0x20 || b > 0x7E) {
      return ::testing::AssertionFailure() << where << ": byte 0x" << std::hex << int{b} << " in \""
                                           << testing_support::escaped(line) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text between the borders of a framed line, one byte per character.
std::string inner_text(const testing_support::PaperLine& line) {
  const std::string bytes = line.bytes();
  return bytes.size() < 2 ? std::string() : bytes.substr(1, bytes.size() - 2);
}

// One label as it lands on paper: 16 framed lines of one width, a blank
// line; its borders in the double-line glyphs; double width only on the two
// first lines; everything double-struck.
::testing::AssertionResult well_formed_label(const testing_support::Page& page) {
  if (page.lines.size() != 17) {
    return ::testing::AssertionFailure() << page.lines.size() << " lines instead of 17";
  }
  const int width = page.lines[0].columns();
  const int length = width - 2;
  if (length % 2 != 0 || length < 50 || length > 84 || (length > 50 && length < 56)) {
    return ::testing::AssertionFailure() << "inner width " << length;
  }
  struct Ends {
    char left, right;
  };
  const Ends top{'\xC9', '\xBB'}, side{'\xBA', '\xBA'}, band{'\xCC', '\xB9'},
      bottom{'\xC8', '\xBC'};
  const Ends ends[16] = {top,  side, side, side, side, side, side, band,
                         band, side, side, side, side, side, side, bottom};
  for (int i = 0; i < 16; ++i) {
    const auto& line = page.lines[static_cast<std::size_t>(i)];
    const std::string bytes = line.bytes();
    if (line.columns() != width) {
      return ::testing::AssertionFailure()
             << "line " << i + 1 << " is " << line.columns() << " columns, line 1 is " << width
             << ": \"" << testing_support::escaped(line.text()) << "\"";
    }
    if (bytes.front() != ends[i].left || bytes.back() != ends[i].right) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " has the wrong borders: \""
                                           << testing_support::escaped(bytes) << "\"";
    }
    for (std::size_t c = 0; c < line.chars.size(); ++c) {
      const auto& ch = line.chars[c];
      const bool first_line_text = (i == 2 || i == 10) && c != 0 && c + 1 != line.chars.size();
      if (!ch.double_strike || (ch.double_width && !first_line_text)) {
        return ::testing::AssertionFailure()
               << "line " << i + 1 << " character " << c << " printed in the wrong mode";
      }
    }
    if (line.double_width_at_end) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " ends in double width";
    }
  }
  if (!page.lines[16].chars.empty()) {
    return ::testing::AssertionFailure() << "line 17 is not blank";
  }
  if (trimmed(inner_text(page.lines[1])) != "FROM:" ||
      trimmed(inner_text(page.lines[9])) != "TO:") {
    return ::testing::AssertionFailure() << "no FROM: or TO: heading";
  }
  return ::testing::AssertionSuccess();
}

TEST(SoakE2E, TwentyThousandRandomKeysLoseNothing) {
  const std::uint32_t seed = soak_seed();
  SCOPED_TRACE("soak seed " + std::to_string(seed) +
               " (replay with TAGSMITH_SOAK_SEED=" + std::to_string(seed) + ")");
  TempDir dir;
  dir.write("tagsmt.cfg", "C\n");
  std::string seed_file;
  for (const auto& record : kSeedRecords) {
    for (const auto& line : record) seed_file += line + "\r\n";
  }
  dir.write("add.dta", seed_file);
  dir.write("header.dta", "SOAK TEST\nPO BOX 1\nTOWN\n\n\n");

  const std::string printer = dir.file("printer.prn");
  SessionOptions options;
  options.program = TAGSMT32_PATH;
  options.cwd = dir.path();
  options.fd4_path = printer;
  PtySession s(options);
  ASSERT_TRUE(s.wait_screen(21, 18, "Enter your choice:", 39, 18));

  const auto started = std::chrono::steady_clock::now();
  KeyMix mix(seed);
  std::deque<std::string> recent;  // the last keys, for a failure message
  int sent = 0;
  while (sent < kKeystrokes) {
    std::string batch;
    for (int n = mix.batch_size(); n > 0 && sent < kKeystrokes; --n, ++sent) {
      const std::string key = mix.next();
      batch += key;
      recent.push_back(key);
      if (recent.size() > 60) recent.pop_front();
    }
    s.send_raw(batch);
    drain(s, 2ms);
    if (s.wait_exit(0ms)) break;  // it must not end before it is asked to
  }
  std::string last_keys;
  for (const auto& k : recent) last_keys += k;
  SCOPED_TRACE("last keys sent: " + testing_support::escaped(last_keys));
  ASSERT_FALSE(s.wait_exit(0ms)) << "the program ended after " << sent
                                 << " keys: " << testing_support::describe(*s.wait_exit(0ms))
                                 << "\n"
                                 << s.dump();

  ASSERT_TRUE(back_to_menu(s));
  s.type("5");
  ASSERT_TRUE(s.wait_screen(29, 11, "Are you sure Y/N:", 46, 11));
  s.type("y");
  ASSERT_TRUE(s.exits_with(0, 20s));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(s.termios_restored());
  EXPECT_FALSE(s.alt_screen()) << s.dump();
  EXPECT_TRUE(s.cursor_visible()) << s.dump();

  // The data files load, every line in them well formed, the records that
  // were there before the run still first and unchanged.
  tagsmith::AddressRecord header{};
  std::vector<tagsmith::AddressRecord> addresses(tagsmith::kTableSlots);
  int total = -1;
  {
    InDirectory in(dir.path());
    ASSERT_TRUE(in.ok());
    tagsmith::loadhead(&header);
    const tagsmith::AddressLoad load = tagsmith::load_addresses(addresses.data());
    total = load.last_index;
    EXPECT_FALSE(load.cut);
  }
  ASSERT_GE(total, static_cast<int>(kSeedRecords.size()) - 1);
  ASSERT_LE(total, tagsmith::kMaxRecords - 1);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_TRUE(well_formed_line(tagsmith::field(header, k), "header line " + std::to_string(k)));
  }
  for (int r = 0; r <= total; ++r) {
    for (int k = 1; k <= 5; ++k) {
      EXPECT_TRUE(well_formed_line(tagsmith::field(addresses[static_cast<std::size_t>(r)], k),
                                   "record " + std::to_string(r) + " line " + std::to_string(k)));
    }
  }
  for (std::size_t r = 0; r < kSeedRecords.size(); ++r) {
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(tagsmith::field(addresses[r], k),
                kSeedRecords[r][static_cast<std::size_t>(k - 1)] + "\n")
          << "record " << r << " line " << k;
    }
  }
  // add.dta itself: five CR LF lines per record and nothing else.
  const std::string add_dta = dir.read("add.dta");
  std::size_t lines = 0;
  for (std::size_t i = 0; i < add_dta.size(); ++i) {
    if (add_dta[i] == '\n') {
      ++lines;
      EXPECT_TRUE(i > 0 && add_dta[i - 1] == '\r') << "a line of add.dta ends in LF alone";
    }
  }
  EXPECT_EQ(lines, 5 * static_cast<std::size_t>(total + 1));
  EXPECT_TRUE(!add_dta.empty() && add_dta.back() == '\n');

  // Every label printed is whole, and its TO block is a record on disk:
  // records are only ever appended, so the one printed is still there.
  const std::string stream = dir.read("printer.prn");
  const testing_support::Paper paper = testing_support::print_on_paper(stream);
  EXPECT_TRUE(paper.problems.empty()) << paper.problems.front();
  EXPECT_TRUE(paper.unfinished.lines.empty() && paper.pending.chars.empty())
      << "printing stopped in the middle of a label";
  EXPECT_FALSE(paper.double_width || paper.double_strike) << "a printer mode left on";
  for (std::size_t p = 0; p < paper.pages.size(); ++p) {
    const auto& page = paper.pages[p];
    ASSERT_TRUE(well_formed_label(page)) << "label " << p + 1 << " of " << paper.pages.size();
    bool found = false;
    for (int r = 0; r <= total && !found; ++r) {
      bool same = true;
      for (int k = 1; k <= 5 && same; ++k) {
        std::string stored = tagsmith::field(addresses[static_cast<std::size_t>(r)], k);
        stored.pop_back();  // its newline
        same = trimmed(stored) == trimmed(inner_text(page.lines[static_cast<std::size_t>(k) + 9]));
      }
      found = same;
    }
    EXPECT_TRUE(found) << "label " << p + 1 << " shows an address that is not in add.dta: \""
                       << testing_support::escaped(inner_text(page.lines[10])) << "\"";
  }
  EXPECT_GT(paper.pages.size(), 0u) << "the run printed no label at all";

  std::printf("[ soak     ] %d keys, seed %u, %.1f s; %d records, %zu labels printed\n", sent, seed,
              seconds, total + 1, paper.pages.size());
}

}  // namespace
