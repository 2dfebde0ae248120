// Loading and writing add.dta and header.dta, over fixture files written
// byte by byte.
#include "store/datafiles.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/address_record.hpp"
#include "support/memory_keys.hpp"
#include "support/records.hpp"
#include "support/temp_dir.hpp"

namespace {

using tagsmith::AddressRecord;
using testing_support::lines_of;
using testing_support::make_form;
using testing_support::read_file;
using testing_support::Record;
using testing_support::ScopedTempDir;
using testing_support::write_file;

// Each load test writes bytes to a file, runs load_addresses or loadhead over records that usually
// hold junk, and compares the five stored lines of each record with a table of expected ones. The
// writer tests go the other way: they save records, compare the file's exact bytes, and load them
// back or rewrite a loaded file. File names are relative, so a temporary directory has to be set
// up before a case touches a file. The two formats differ in line ends and in Ctrl-Z, so each has
// its own table of cases. Loads that might hang run in a forked child with a timeout.
const Record kEmpty = {"\n", "\n", "\n", "\n", "\n"};

// Gives the records contents that no case expects, so a line the loader fails to set shows up as
// junk instead of passing for an empty line.
void fill_with_junk(AddressRecord* records, int count) {
  for (int i = 0; i < count; ++i)
    records[i] = make_form({"junk1\n", "junk2\n", "junk3\n", "junk4\n", "junk5\n"});
}

// "line 001" to "line n", each followed by `eol`.
std::string numbered_lines(int n, const std::string& eol) {
  std::string bytes;
  // Sixteen bytes hold "line ", up to ten digits and the terminator, so no positive int is cut
  // short.
  char text[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(text, sizeof text, "line %03d", i);
    bytes += text + eol;
  }
  return bytes;
}

// The records that numbered lines 1 to n fill, five lines a record.
std::vector<Record> numbered_records(int n) {
  std::vector<Record> records;
  char text[32];
  for (int i = 0; i < n; ++i) {
    if (i % 5 == 0) records.push_back(kEmpty);
    std::snprintf(text, sizeof text, "line %03d\n", i + 1);
    // The stored line ends in a bare LF whichever line end the file used, so one expected table
    // serves both the CR LF and the LF cases.
    records.back()[static_cast<std::size_t>(i % 5)] = text;
  }
  // No lines still means one record of empty lines, the same result the loader gives for an empty
  // file.
  if (records.empty()) records.push_back(kEmpty);
  return records;
}

// Both ends are included. The counter is an int because a one-byte counter could never pass 0xFF,
// and the loop up to 0xFF would not end.
std::string high_bytes(int from, int to) {
  std::string bytes;
  for (int b = from; b <= to; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// These two sit on either side of the 40-byte piece limit: k40 fills a piece exactly and leaves no
// room for its newline, while k45 overflows, so "bcdef" becomes a line of its own.
const std::string k40(40, 'x');
const std::string k45 = std::string(40, 'a') + "bcdef";

// `total` is the index of the last record, not a count, so `records` must hold total + 1 entries;
// the test asserts this before it indexes them.
struct AddressCase {
  const char* name;
  std::optional<std::string> bytes;  // nullopt: no add.dta at all
  int total;
  std::vector<Record> records;  // records 0 to total
};

// The rules for add.dta as data: CR is dropped, Ctrl-Z ends the input, a line is read in pieces of
// at most 40, and five pieces make a record. The table stops at 40 records, which is 200 lines. A
// dropped CR takes no place in the 40, as the 39-character line shows: 39 characters and the LF
// still make one piece although a CR stands between them.
std::vector<AddressCase> address_cases() {
  // In the 45-character case the pieces are 40 a's, "bcdef", "b", "c" and "d", which fill record
  // 0, so "e" opens record 1 and the total is 1. In the 8000-NUL case 40 NULs use up each piece,
  // and 8000 / 40 = 200 pieces fill all 40 records before the text behind them is reached.
  return {
      {"missing file", std::nullopt, 0, {kEmpty}},
      {"empty file", "", 0, {kEmpty}},
      {"five lines", "a\r\nb\r\nc\r\nd\r\ne\r\n", 0, {{"a\n", "b\n", "c\n", "d\n", "e\n"}}},
      {"five lines LF only", "a\nb\nc\nd\ne\n", 0, {{"a\n", "b\n", "c\n", "d\n", "e\n"}}},
      {"seven lines",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n",
       1,
       {{"a\n", "b\n", "c\n", "d\n", "e\n"}, {"f\n", "g\n", "\n", "\n", "\n"}}},
      {"200 lines", numbered_lines(200, "\r\n"), 39, numbered_records(200)},
      {"201 lines", numbered_lines(201, "\r\n"), 39, numbered_records(200)},
      {"300 lines", numbered_lines(300, "\r\n"), 39, numbered_records(200)},
      {"200 lines LF only", numbered_lines(200, "\n"), 39, numbered_records(200)},
      {"CR inside a line is dropped",
       "ab\rcd\r\n\r\r\n\rx\r\n",
       0,
       {{"abcd\n", "\n", "x\n", "\n", "\n"}}},
      {"Ctrl-Z ends the data",
       "a\r\nb\r\nc\r\nd\r\ne\r\n\x1A"
       "f\r\ng\r\n",
       0,
       {{"a\n", "b\n", "c\n", "d\n", "e\n"}}},
      {"Ctrl-Z inside a line",
       "a\r\nbb\x1A"
       "cc\r\nd\r\n",
       0,
       {{"a\n", "bb\n", "\n", "\n", "\n"}}},
      {"45-character line is two pieces",
       k45 + "\r\nb\r\nc\r\nd\r\ne\r\n",
       1,
       {{std::string(40, 'a'), "bcdef\n", "b\n", "c\n", "d\n"}, {"e\n", "\n", "\n", "\n", "\n"}}},
      {"40-character line leaves its newline as a line",
       k40 + "\r\nb\r\nc\r\nd\r\ne\r\n",
       1,
       {{k40, "\n", "b\n", "c\n", "d\n"}, {"e\n", "\n", "\n", "\n", "\n"}}},
      {"39-character line is one piece",
       std::string(39, 'y') + "\r\nb\r\n",
       0,
       {{std::string(39, 'y') + "\n", "b\n", "\n", "\n", "\n"}}},
      {"last line without newline", "a\r\nb", 0, {{"a\n", "b\n", "\n", "\n", "\n"}}},
      {"last line of the sixth without newline",
       "a\nb\nc\nd\ne\nf",
       1,
       {{"a\n", "b\n", "c\n", "d\n", "e\n"}, {"f\n", "\n", "\n", "\n", "\n"}}},
      {"bytes 0x80 to 0xFF kept",
       high_bytes(0x80, 0x9F) + "\r\n" + high_bytes(0xA0, 0xBF) + "\r\n" + high_bytes(0xC0, 0xDF) +
           "\r\n" + high_bytes(0xE0, 0xFF) + "\r\n\x81\xE1\r\n",
       0,
       {{high_bytes(0x80, 0x9F) + "\n", high_bytes(0xA0, 0xBF) + "\n",
         high_bytes(0xC0, 0xDF) + "\n", high_bytes(0xE0, 0xFF) + "\n", "\x81\xE1\n"}}},
      // A NUL is not stored but takes its place in the 40 a piece reads,
      // so a run of NULs ends pieces instead of being read on and on.
      {"NUL inside a line is dropped",
       std::string("ab\0cd\r\n", 7) + "b\r\n",
       0,
       {{"abcd\n", "b\n", "\n", "\n", "\n"}}},
      {"40 NULs are an empty line",
       std::string(40, '\0') + "x\r\n",
       0,
       {{"\n", "x\n", "\n", "\n", "\n"}}},
      {"39 characters and a NUL fill a piece",
       std::string(39, 'q') + std::string(1, '\0') + "r\r\n",
       0,
       {{std::string(39, 'q') + "\n", "r\n", "\n", "\n", "\n"}}},
      {"8000 NULs fill the table", std::string(8000, '\0') + "never read\r\n", 39,
       std::vector<Record>(40, kEmpty)},
  };
}

TEST(LoadAddresses, FileContentsGiveRecordsAndTotal) {
  for (const AddressCase& c : address_cases()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    // Without bytes no file is created, which keeps a missing file apart from an empty one; both
    // must give one record of empty lines.
    if (c.bytes) write_file("add.dta", *c.bytes);
    AddressRecord addresses[tagsmith::kTableSlots];
    fill_with_junk(addresses, tagsmith::kTableSlots);
    const int total = tagsmith::load_addresses(addresses).last_index;
    EXPECT_EQ(total, c.total);
    // An assertion and not an expectation, because the loop below indexes c.records up to c.total
    // and a mistyped table would read past its end.
    ASSERT_EQ(c.records.size(), static_cast<std::size_t>(c.total + 1));
    // Slots after the last index are not compared, so nothing here fixes what the loader leaves in
    // them.
    for (int r = 0; r <= c.total; ++r) {
      SCOPED_TRACE("record " + std::to_string(r));
      EXPECT_EQ(lines_of(addresses[r]), c.records[static_cast<std::size_t>(r)]);
    }
    if (c.bytes) {
      EXPECT_EQ(read_file("add.dta"), *c.bytes) << "loading must not touch the file";
    }
  }
}

TEST(LoadAddresses, MoreThanFortyRecordsIsNoticedAsCut) {
  const struct {
    int lines;
    bool cut;
  } cases[] = {{199, false}, {200, false}, {201, true}, {205, true}, {300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    ScopedTempDir dir;
    write_file("add.dta", numbered_lines(c.lines, "\r\n"));
    AddressRecord addresses[tagsmith::kTableSlots];
    // The table is not filled with junk first, since only the returned index and flag are looked
    // at.
    const tagsmith::AddressLoad load = tagsmith::load_addresses(addresses);
    EXPECT_EQ(load.last_index, 39);
    EXPECT_EQ(load.cut, c.cut);
  }
}

// A header is one record of five lines, so there is no total to expect; lines that the file lacks
// are expected as "\n".
struct HeaderCase {
  const char* name;
  std::optional<std::string> bytes;
  Record header;
};

// Pieces of 40 and dropped NULs work as in add.dta, but here CR and Ctrl-Z are stored like other
// bytes. Sharing one line reader between the formats would have to keep that difference. Reading
// stops after five pieces: the 45-character line uses two of them, so "b", "c" and "d" complete
// the header.
std::vector<HeaderCase> header_cases() {
  return {
      {"missing file", std::nullopt, kEmpty},
      {"empty file", "", kEmpty},
      {"five LF lines",
       "From\nAcme Ltd\n\n1 Dock Rd\nHull\n",
       {"From\n", "Acme Ltd\n", "\n", "1 Dock Rd\n", "Hull\n"}},
      {"CR LF keeps the CR",
       "a\r\nb\r\n\r\nd\r\ne\r\n",
       {"a\r\n", "b\r\n", "\r\n", "d\r\n", "e\r\n"}},
      {"lone CR is an ordinary byte", "a\rb\nc\n", {"a\rb\n", "c\n", "\n", "\n", "\n"}},
      {"Ctrl-Z is an ordinary byte",
       "a\x1A"
       "b\n\x1A\nc\n",
       {"a\x1A"
        "b\n",
        "\x1A\n", "c\n", "\n", "\n"}},
      {"three lines", "a\nb\nc\n", {"a\n", "b\n", "c\n", "\n", "\n"}},
      {"seven lines use the first five",
       "a\nb\nc\nd\ne\nf\ng\n",
       {"a\n", "b\n", "c\n", "d\n", "e\n"}},
      {"last line without newline", "a\nb", {"a\n", "b\n", "\n", "\n", "\n"}},
      {"45-character line is two pieces",
       k45 + "\nb\nc\nd\n",
       {std::string(40, 'a'), "bcdef\n", "b\n", "c\n", "d\n"}},
      {"bytes 0x80 to 0xFF kept",
       high_bytes(0x80, 0x9F) + "\n" + high_bytes(0xA0, 0xBF) + "\n" + high_bytes(0xC0, 0xDF) +
           "\n" + high_bytes(0xE0, 0xFF) + "\n\xFF\n",
       {high_bytes(0x80, 0x9F) + "\n", high_bytes(0xA0, 0xBF) + "\n", high_bytes(0xC0, 0xDF) + "\n",
        high_bytes(0xE0, 0xFF) + "\n", "\xFF\n"}},
      {"NULs are dropped but fill the piece",
       std::string(40, '\0') + std::string("a\0b\n", 4),
       {"\n", "ab\n", "\n", "\n", "\n"}},
  };
}

TEST(LoadHeader, FileContentsGiveHeaderLines) {
  for (const HeaderCase& c : header_cases()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    if (c.bytes) write_file("header.dta", *c.bytes);
    AddressRecord header;
    fill_with_junk(&header, 1);
    tagsmith::loadhead(&header);
    EXPECT_EQ(lines_of(header), c.header);
  }
}

// Runs `body` in a child process and reports how it ended; a child still
// running after the timeout is killed and counts as blocked.
std::string outcome_in_child(bool (*body)(), std::chrono::milliseconds timeout) {
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  // The child leaves through _exit, so it neither returns into the test runner nor flushes output
  // buffers copied from the parent. The exit status is the only thing it reports back.
  if (pid == 0) _exit(body() ? 0 : 1);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running, which lets the loop look at
  // the deadline between polls.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // The child has been killed and waited for by now, so no zombie is left behind for the next
      // case.
      return "blocked";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Exit status 1 means the load returned but gave the wrong records. A child ended by a signal
  // has no exit status and falls through to "crashed".
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? "ok" : "wrong contents";
  return "crashed";
}

// Returns a bool instead of using EXPECT, because a failure recorded in the forked child would not
// reach the parent's results. The junk makes sure the empty lines really come from loadhead.
bool header_reads_as_missing() {
  AddressRecord header;
  fill_with_junk(&header, 1);
  tagsmith::loadhead(&header);
  return lines_of(header) == kEmpty;
}

bool addresses_read_as_missing() {
  AddressRecord addresses[tagsmith::kTableSlots];
  fill_with_junk(addresses, tagsmith::kTableSlots);
  // Index 0 with an empty first record is also what a missing add.dta gives, so the two cases
  // cannot be told apart by their result.
  return tagsmith::load_addresses(addresses).last_index == 0 && lines_of(addresses[0]) == kEmpty;
}

// Opening a FIFO for reading normally waits until a writer turns up, and none does here. A loader
// that blocked would hang the whole test program, so each load runs in a child process.
TEST(LoadDataFiles, DirectoryOrFifoReadsAsMissingWithoutBlocking) {
  const struct {
    const char* name;
    const char* file;
    bool fifo;
    bool (*load)();
  } cases[] = {
      {"header.dta directory", "header.dta", false, header_reads_as_missing},
      {"header.dta FIFO", "header.dta", true, header_reads_as_missing},
      {"add.dta directory", "add.dta", false, addresses_read_as_missing},
      {"add.dta FIFO", "add.dta", true, addresses_read_as_missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    // The assertion stops the case if the directory or FIFO was not made, since the load would
    // then find no file and pass for the wrong reason.
    ASSERT_EQ(c.fifo ? ::mkfifo(c.file, 0600) : ::mkdir(c.file, 0700), 0) << std::strerror(errno);
    EXPECT_EQ(outcome_in_child(c.load, std::chrono::seconds(5)), "ok");
  }
}

// --- Writers ---------------------------------------------------------------

// A console with no keys: a save that succeeds shows nothing and waits for
// nothing.
class WriteTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the directory exists before the
  // console does and outlasts it.
  ScopedTempDir dir_;
  testing_support::ScopedConsole console_;

  // Counts the waits for a key over the whole test so far, so it belongs after the last save.
  void expect_no_message() {
    EXPECT_EQ(console_.keys().waits(), 0u) << "a successful save must not stop for a key";
  }
};

TEST_F(WriteTest, WritelblWritesCrLfPerStoredNewlineAndNoCtrlZ) {
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  addresses[0] = make_form({"Ann Smith\n", "12 High St\n", "\n", "Leeds\n", "LS1 4AB\n"});
  addresses[1] = make_form({"Bob\n", "\n", "\n", "\n", "\xE1\x81\n"});
  // save(1) takes the index of the last record to write, so this third record must not appear in
  // the file. A save that treated 1 as a count would drop Bob instead.
  addresses[2] = make_form({"not written\n", "\n", "\n", "\n", "\n"});
  EXPECT_TRUE(book.save(1).saved);
  // The whole file is compared, so a Ctrl-Z or any other byte after the last line end would fail.
  EXPECT_EQ(read_file("add.dta"),
            "Ann Smith\r\n12 High St\r\n\r\nLeeds\r\nLS1 4AB\r\n"
            "Bob\r\n\r\n\r\n\r\n\xE1\x81\r\n");
  expect_no_message();
}

// The old file has 30 lines of 10 bytes, 300 in all, and the new one needs 15. A save that wrote
// over the start without cutting the rest would leave old lines to be loaded as addresses.
TEST_F(WriteTest, WritelblReplacesALongerFile) {
  write_file("add.dta", numbered_lines(30, "\r\n"));
  tagsmith::AddressBook book;
  AddressRecord* addresses = book.records();
  addresses[0] = make_form({"a\n", "b\n", "c\n", "d\n", "e\n"});
  EXPECT_TRUE(book.save(0).saved);
  EXPECT_EQ(read_file("add.dta"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
}

// loadhead keeps a CR as part of the line, so a header written with CR LF would come back with an
// extra byte in each line.
TEST_F(WriteTest, WriteheadWritesLfOnly) {
  AddressRecord header = make_form({"From\n", "Acme Ltd\n", "\n", "1 Dock Rd\n", "Hull \xFE\n"});
  EXPECT_TRUE(tagsmith::writehead(&header).saved);
  EXPECT_EQ(read_file("header.dta"), "From\nAcme Ltd\n\n1 Dock Rd\nHull \xFE\n");
  expect_no_message();
}

TEST_F(WriteTest, AddressRecordsLoadBackAsWritten) {
  const struct {
    const char* name;
    std::vector<Record> records;
  } cases[] = {
      {"one record of empty lines", {kEmpty}},
      {"three records",
       {{"Ann Smith\n", "12 High St\n", "\n", "Leeds\n", "LS1 4AB\n"},
        {std::string(38, 'w') + "\n", "\x80\xFF\n", "\n", "x\n", "\n"},
        {"\n", "\n", "\n", "\n", "last\n"}}},
      {"full table", numbered_records(200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagsmith::AddressBook book;
    AddressRecord* addresses = book.records();
    for (std::size_t r = 0; r < c.records.size(); ++r) addresses[r] = make_form(c.records[r]);
    // The index of the last record, as save expects it: three records give 2 and the full table
    // gives 39.
    const int total = static_cast<int>(c.records.size()) - 1;
    // If a save failed, the load below could read the file left by the previous case, so the case
    // stops here.
    ASSERT_TRUE(book.save(total).saved);
    AddressRecord loaded[tagsmith::kTableSlots];
    fill_with_junk(loaded, tagsmith::kTableSlots);
    EXPECT_EQ(tagsmith::load_addresses(loaded).last_index, total);
    for (int r = 0; r <= total; ++r)
      EXPECT_EQ(lines_of(loaded[r]), c.records[static_cast<std::size_t>(r)]);
  }
  expect_no_message();
}

// The line holding only \x1A can be tested here because Ctrl-Z is plain data in the header; in
// add.dta it would end the file.
TEST_F(WriteTest, HeaderLoadsBackAsWritten) {
  const Record cases[] = {
      kEmpty,
      {"From\n", std::string(38, 'h') + "\n", "\n", "\x1A\n", "\xB0\xDB\n"},
  };
  for (const Record& lines : cases) {
    AddressRecord header = make_form(lines);
    ASSERT_TRUE(tagsmith::writehead(&header).saved);
    AddressRecord loaded;
    fill_with_junk(&loaded, 1);
    tagsmith::loadhead(&loaded);
    EXPECT_EQ(lines_of(loaded), lines);
  }
  expect_no_message();
}

// The third address is five empty lines in the middle of the file. It must be kept as a record, or
// the one after it would move up and the bytes would differ. Four records of five lines give a
// last index of 3.
TEST_F(WriteTest, FileInTheOriginalFormatIsRewrittenByteIdentical) {
  const std::string addresses =
      "Ann Smith\r\n12 High St\r\n\r\nLeeds\r\nLS1 4AB\r\n"
      "Bob Jones\r\nFlat 2\r\n9 Low Rd\r\nYork\r\nYO1 7HH\r\n"
      "\r\n\r\n\r\n\r\n\r\n"
      "M\x81ller\r\n\r\n\r\n\r\nEnd\r\n";
  write_file("add.dta", addresses);
  tagsmith::AddressBook book;
  const int total = book.load().last_index;
  EXPECT_EQ(total, 3);
  ASSERT_TRUE(book.save(total).saved);
  EXPECT_EQ(read_file("add.dta"), addresses);

  const std::string header_bytes = "From\nAcme Ltd\n\n1 Dock Rd\nHull\n";
  write_file("header.dta", header_bytes);
  AddressRecord header;
  tagsmith::loadhead(&header);
  ASSERT_TRUE(tagsmith::writehead(&header).saved);
  EXPECT_EQ(read_file("header.dta"), header_bytes);
  expect_no_message();
}

// These files load without complaint but do not come back byte for byte. save writes all five
// lines of each record up to the last index, so six lines on disk become ten. An empty file loads
// with index 0, so it is saved as one record of five line ends.
TEST_F(WriteTest, RewriteAfterLoadingNormalisesTheFile) {
  const struct {
    const char* name;
    std::string on_disk;
    std::string rewritten;
  } cases[] = {
      {"LF only becomes CR LF", "a\nb\nc\nd\ne\n", "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"data after Ctrl-Z is left out",
       "a\r\nb\r\nc\r\nd\r\ne\r\n\x1A"
       "f\r\ng\r\n",
       "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"last line gets its line end", "a\r\nb\r\nc\r\nd\r\ne", "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"short record is filled with empty lines", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n\r\n\r\n\r\n\r\n"},
      {"empty file becomes one record of empty lines", "", "\r\n\r\n\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("add.dta", c.on_disk);
    tagsmith::AddressBook book;
    const int total = book.load().last_index;
    ASSERT_TRUE(book.save(total).saved);
    EXPECT_EQ(read_file("add.dta"), c.rewritten);
  }
}

}  // namespace
