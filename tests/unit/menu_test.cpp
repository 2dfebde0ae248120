// The main menu, command dispatch and start-up, run in process on a memory
// console whose keyboard keeps a copy of the screen at every key wait.
#include "screens/menu.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/conio.hpp"
#include "label/glyphs.hpp"
#include "label_programs/program_exit.hpp"
#include "label_programs/shell.hpp"
#include "print/printer.hpp"
#include "store/address_record.hpp"
#include "store/datafiles.hpp"
#include "support/case_names.hpp"
#include "support/memory_printer.hpp"
#include "support/recording_console.hpp"
#include "support/screen_text.hpp"
#include "support/temp_dir.hpp"

namespace {

// The program's main loop on the book of the working directory, as
// tagsmt32 runs it: labels go to `printer` in double-line frames.
int run_main(tagsmith::PrinterStream& printer) {
  // The book is made anew for each run, so a test that wants records on the screen has to put them
  // in the address file before it calls this.
  tagsmith::AddressBook book;
  return tagsmith::run_menu_program(book, {printer, tagsmith::double_line_glyphs});
}

using conio::Screen;
using tagsmith::AddressRecord;
using testing_support::expect_all_attributes;
using testing_support::expect_cursor;
using testing_support::expect_screen;
using testing_support::menu_texts;
using testing_support::RecordingConsole;
using testing_support::ScopedTempDir;
using testing_support::write_file;
using Text = testing_support::PlacedText;

// The menu's texts are drawn in full and the extra ones are added to them, which suits a screen
// taken after the key, when the echo stands beside the prompt.
std::vector<Text> menu_with(const std::vector<Text>& more) {
  std::vector<Text> all = menu_texts();
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// The menu as it waits for its key.
void expect_menu_waiting(const Screen& screen) {
  expect_screen(screen, menu_texts());
  expect_cursor(screen, 39, 18);
}

// The question starts in column 29 and is 17 characters long, so the cursor waits in column 29 +
// 17 = 46, where the answer is echoed.
const std::vector<Text> kQuitScreen = {{34, 10, "\"QUIT\""}, {29, 11, "Are you sure Y/N:"}};
// 28 characters from column 25 leave the cursor in column 53. A change to the wording moves the
// cursor expected below.
const std::vector<Text> kInvalidScreen = {{25, 5, "Invalid selection Try again."}};

void expect_quit_waiting(const Screen& screen) {
  expect_screen(screen, kQuitScreen);
  expect_cursor(screen, 46, 11);
}

void expect_invalid_waiting(const Screen& screen) {
  expect_screen(screen, kInvalidScreen);
  expect_cursor(screen, 53, 5);
}

// The copy takes no length, so the text and its terminating zero must fit the field. The line
// break belongs to the stored text and is given by the caller.
void set_line(char* field, const char* text) { std::strcpy(field, text); }

// ---------------------------------------------------------------------------
// menu

TEST(MainMenu, DrawsItsNineTextsCellByCellAndEchoesTheKeyAfterThePrompt) {
  RecordingConsole con;
  conio::textbackground(1);
  conio::textcolor(15);
  // Whatever was on screen before goes.
  conio::gotoxy(1, 1);
  conio::cputs("left over");
  // The second leftover stands on row 25, away from the menu's texts, so that a menu which merely
  // draws over the old screen does not pass.
  conio::gotoxy(60, 25);
  conio::cputs("junk");
  // Keys are queued before the call, because the call does not return until it has read one.
  con.keys.type("4");
  EXPECT_EQ(tagsmith::menu(), 'F');
  // There is one saved screen for each key wait. The assertion stops the test here if there is
  // none, since the next line indexes the first.
  ASSERT_EQ(con.keys.waits.size(), 1u);
  expect_menu_waiting(con.keys.waits[0]);
  // The attribute holds the background in its high four bits and the foreground in its low four: 1
  // and 15 set above give 0x1F.
  expect_all_attributes(con.keys.waits[0], 0x1F);
  expect_screen(con.screen(), menu_with({{39, 18, "4"}}));
  expect_all_attributes(con.screen(), 0x1F);
  expect_cursor(con.screen(), 40, 18);
}

struct MenuKeyCase {
  std::string key;
  // An int, so that a byte above 0x7F is expected as a positive number: the key "\x82" has to come
  // back as 130, not as -126.
  int choice;
};

class MainMenuKeys : public ::testing::TestWithParam<MenuKeyCase> {};

TEST_P(MainMenuKeys, MapToTheirChoice) {
  RecordingConsole con;
  con.keys.type(GetParam().key);
  EXPECT_EQ(tagsmith::menu(), GetParam().choice);
  EXPECT_EQ(con.keys.waits.size(), 1u);
  EXPECT_EQ(con.keys.pending(), 0u);
  // Where char is signed, "\x82" would be negative and fail the comparison below. As an unsigned
  // byte it is 130, and its echo is checked too. Enter and Esc lie below 0x20 and are left out of
  // the echo check.
  const auto key = static_cast<std::uint8_t>(GetParam().key[0]);
  if (key >= 0x20 && key != 0x7F) {
    EXPECT_EQ(con.screen().cell(39, 18).ch, key);  // echoed after the prompt
  }
}

// The backquote and the opening brace are the neighbours of "a" to "z" on either side.
// Upper-casing that reached one too far by subtracting 0x20 would turn them into "@" and "[", so
// they guard both ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Table, MainMenuKeys,
    ::testing::Values(MenuKeyCase{"1", 'C'}, MenuKeyCase{"c", 'C'}, MenuKeyCase{"C", 'C'},
                      MenuKeyCase{"2", 'S'}, MenuKeyCase{"s", 'S'}, MenuKeyCase{"S", 'S'},
                      MenuKeyCase{"3", 'A'}, MenuKeyCase{"a", 'A'}, MenuKeyCase{"A", 'A'},
                      MenuKeyCase{"4", 'F'}, MenuKeyCase{"f", 'F'}, MenuKeyCase{"F", 'F'},
                      MenuKeyCase{"5", 'Q'}, MenuKeyCase{"q", 'Q'}, MenuKeyCase{"Q", 'Q'},
                      // Anything else comes back as it is, lower-case letters upper-cased.
                      MenuKeyCase{"0", '0'}, MenuKeyCase{"6", '6'}, MenuKeyCase{"9", '9'},
                      MenuKeyCase{"x", 'X'}, MenuKeyCase{"z", 'Z'}, MenuKeyCase{"`", '`'},
                      MenuKeyCase{"{", '{'}, MenuKeyCase{"@", '@'}, MenuKeyCase{" ", ' '},
                      MenuKeyCase{"\r", '\r'}, MenuKeyCase{"\x1b", 0x1B},
                      MenuKeyCase{"\x82", 0x82}),
    [](const auto& info) { return testing_support::case_name(info.param.key); });

// ---------------------------------------------------------------------------
// sele: one pass of the main loop

class MenuDispatch : public ::testing::Test {
 public:
  // The book is filled in memory and no file is written, which lets tests check that a command
  // leaves the directory empty. The members are public because the check functions of the command
  // table are plain functions outside the class.
  MenuDispatch() {
    tagsmith::clear_record(header);
    set_line(header.line1, "Sender Ltd\n");
    set_line(addresses[0].line1, "Alpha\n");
    set_line(addresses[1].line1, "Beta\n");
  }

  // One pass on the book, from record `total` on; `total` is the book's
  // last record afterwards.
  int menu_choice() {
    // The last record is handed to the book before the pass and read back after it, so a second
    // pass in the same test goes on from where the first one left the book.
    book.set_last(total);
    const int command =
        tagsmith::menu_choice(book, &header, {printer, tagsmith::double_line_glyphs});
    total = static_cast<std::int16_t>(book.last());
    return command;
  }

  // Declared first, so the directory is there before the other members are made and is removed
  // after they are destroyed.
  ScopedTempDir dir;
  testing_support::MemoryPrinter printer;
  RecordingConsole con;
  AddressRecord header{};
  tagsmith::AddressBook book;
  // Initialised from the book, so it has to stay declared after it. It points at the book's own
  // records, and what a command stores is seen through it at once.
  AddressRecord* addresses = book.records();
  // The index of the last record, not a count: 1 stands for the two records 0 and 1, which the
  // screens number 1 and 2.
  std::int16_t total = 1;
};

// Each command's keys open its screen; the first key wait inside it shows
// the screen's own texts and cursor, and the command leaves its result.
struct CommandCase {
  // Used both as the end of the test's name and as the text printed for the case, so it must be
  // unique in the table and hold just letters, digits or underscores.
  const char* name;
  const char* key;
  const char* script;  // the keys typed inside the command's screen
  std::vector<Text> first_screen;
  int column, row;  // the cursor at that first wait
  // Runs after the command has returned and looks at what it left in the header, the book and the
  // printer.
  void (*check)(const MenuDispatch& fixture);
};

// GoogleTest finds this overload by the type's namespace and prints the name when a case fails,
// instead of the bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Text> kHeaderScreen = {{10, 22, "Note Line Length Cannot Exceed 40 Charaters"},
                                         {10, 5, "Enter Line 1   "}};
// The 2 follows from the fixture's last index of 1, as the records are counted from 0.
const std::vector<Text> kLabelScreen = {{10, 22, "Note Line Length Cannot Exceed 40 Charaters"},
                                        {10, 23, "Number of Labels in File 2"},
                                        {10, 5, "Enter Line 1  "}};
const std::vector<Text> kListScreen = {
    {17, 1, "1        Alpha"},
    {17, 2, "2        Beta"},
    {10, 23, "Type P for previous page, M for More, Q to quit, or Number of Address."}};

// Enter is typed as "\r" but each line is stored with "\n". The unchanged total shows that the
// header did not go into the address records.
void header_replaced(const MenuDispatch& f) {
  EXPECT_STREQ(f.header.line1, "L1\n");
  EXPECT_STREQ(f.header.line5, "L5\n");
  EXPECT_EQ(f.total, 1);
}
// Records 0 and 1 are taken by the fixture, so the new one must land at index 2, which is also the
// new total.
void record_added(const MenuDispatch& f) {
  EXPECT_EQ(f.total, 2);
  EXPECT_STREQ(f.addresses[2].line1, "Gamma\n");
}
void nothing_printed(const MenuDispatch& f) {
  EXPECT_EQ(f.printer.labels, 0u);
  EXPECT_EQ(f.total, 1);
}

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second Test base.
class MenuDispatchCommand : public MenuDispatch,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MenuDispatchCommand, OpensItsScreenAndReturnsN) {
  const CommandCase& c = GetParam();
  // The first key is read by the menu and the script by the screen that it opens. Both are queued
  // at once, and the check for no pending keys shows that the command read exactly its script.
  con.keys.type(c.key);
  con.keys.type(c.script);
  EXPECT_EQ(menu_choice(), 'N');
  EXPECT_EQ(con.keys.pending(), 0u);
  // Wait 0 is the menu's own, so wait 1 is the first one inside the command's screen. The index
  // below relies on there being at least two.
  ASSERT_GE(con.keys.waits.size(), 2u);
  const Screen& first = con.keys.waits[1];
  expect_screen(first, c.first_screen);
  expect_cursor(first, c.column, c.row);
  c.check(*this);
}

// Five lines, each ended by Enter.
const char* const kHeaderKeys = "L1\rL2\rL3\rL4\rL5\r";
// The first line has text and the other four are empty, so five Enters are needed. The "n" is the
// key read after the fifth line, and a total that grows from 1 to 2 shows that one record was
// added.
const char* const kRecordKeys = "Gamma\r\r\r\r\rn";

// Each command is tried by its digit and by its letter in both cases, since all three must lead to
// the same screen and the same result.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuDispatchCommand,
    ::testing::Values(
        CommandCase{"Change1", "1", kHeaderKeys, kHeaderScreen, 25, 5, header_replaced},
        CommandCase{"Changec", "c", kHeaderKeys, kHeaderScreen, 25, 5, header_replaced},
        CommandCase{"ChangeC", "C", kHeaderKeys, kHeaderScreen, 25, 5, header_replaced},
        CommandCase{"Add3", "3", kRecordKeys, kLabelScreen, 24, 5, record_added},
        CommandCase{"Adda", "a", kRecordKeys, kLabelScreen, 24, 5, record_added},
        CommandCase{"AddA", "A", kRecordKeys, kLabelScreen, 24, 5, record_added},
        CommandCase{"Select2", "2", "q\r", kListScreen, 20, 24, nothing_printed},
        CommandCase{"Selects", "s", "q\r", kListScreen, 20, 24, nothing_printed},
        CommandCase{"SelectS", "S", "q\r", kListScreen, 20, 24, nothing_printed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuDispatch, SelectPrintsTheChosenAddressWithTheHeader) {
  // The literals are split by reader: the first "2" is the menu's choice, and "2" with Enter is
  // the number of the address in the list. Number 2 there is the record at index 1, Beta.
  con.keys.type(
      "2"
      "2\r");
  EXPECT_EQ(menu_choice(), 'N');
  EXPECT_EQ(printer.labels, 1u);
  EXPECT_NE(printer.bytes.find("Beta"), std::string::npos);
  EXPECT_NE(printer.bytes.find("Sender Ltd"), std::string::npos);
  // The absence of the first record shows that the number picked one address and that the list was
  // not printed from its start.
  EXPECT_EQ(printer.bytes.find("Alpha"), std::string::npos);
}

TEST_F(MenuDispatch, SelectAfterAddListsTheNewTotal) {
  con.keys.type(
      "a"
      "Gamma\r\r\r\r\rn");
  EXPECT_EQ(menu_choice(), 'N');
  ASSERT_EQ(total, 2);
  // The screens saved during the first pass are dropped, so that index 1 is again the first wait
  // inside the list.
  con.keys.waits.clear();
  con.keys.type(
      "s"
      "q\r");
  EXPECT_EQ(menu_choice(), 'N');
  ASSERT_GE(con.keys.waits.size(), 2u);
  const Screen& list = con.keys.waits[1];
  // The 16 spaces put the number in column 17, as in the list screen above. Trimming takes off the
  // blanks at the end of the row and keeps those in front.
  EXPECT_EQ(testing_support::trimmed_row(list, 3), "                3        Gamma");
  // An empty fourth row shows that the list ends at the new last record and does not run on into
  // unused ones.
  EXPECT_EQ(testing_support::trimmed_row(list, 4), "");
}

class MenuDispatchFuture : public MenuDispatch,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuDispatchFuture, DoesNothingAndTheMenuComesBack) {
  con.keys.type(GetParam());
  EXPECT_EQ(menu_choice(), 'N');
  EXPECT_EQ(con.keys.waits.size(), 1u);  // no key beyond the choice
  expect_screen(con.screen(), menu_with({{39, 18, GetParam()}}));
  EXPECT_EQ(total, 1);
  EXPECT_STREQ(header.line1, "Sender Ltd\n");
  // The records live in memory here, so any file in the directory would have been written by the
  // command.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // The next pass draws the menu afresh: the echo is gone.
  con.keys.type("4");
  EXPECT_EQ(menu_choice(), 'N');
  // The saved screens were not cleared between the passes: one wait from each makes two, and index
  // 1 is the second menu.
  ASSERT_EQ(con.keys.waits.size(), 2u);
  expect_menu_waiting(con.keys.waits[1]);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuDispatchFuture, ::testing::Values("4", "f", "F"),
                         [](const auto& info) { return testing_support::case_name(info.param); });

class MenuDispatchInvalid : public MenuDispatch,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuDispatchInvalid, ShowsTheInvalidChoiceScreenAndWaitsForAnyKey) {
  con.keys.type(GetParam());
  con.keys.type("k");
  EXPECT_EQ(menu_choice(), 'N');
  EXPECT_EQ(con.keys.pending(), 0u);
  ASSERT_EQ(con.keys.waits.size(), 2u);
  expect_invalid_waiting(con.keys.waits[1]);
  // The screen is kept as the key left it. The "k" is echoed in column 53, straight after the 28
  // characters of the message, so the two are compared as one text.
  expect_screen(con.screen(), {{25, 5, "Invalid selection Try again.k"}});
  EXPECT_EQ(total, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// "0" and "6" are the digits on either side of the menu's 1 to 5. Enter, Esc and the space are
// refused as well, so no key acts as a default choice.
INSTANTIATE_TEST_SUITE_P(Keys, MenuDispatchInvalid,
                         ::testing::Values("0", "6", "7", "8", "9", "\r", "\x1b", " ", "x", "b"),
                         [](const auto& info) { return testing_support::case_name(info.param); });

struct QuitCase {
  std::string answer;
  int result;
};

class MenuDispatchQuit : public MenuDispatch, public ::testing::WithParamInterface<QuitCase> {};

// The menu takes the "5" and the question takes the answer, hence two waits. The answer is handed
// back to the main loop instead of the usual "N".
TEST_P(MenuDispatchQuit, AsksAndReturnsTheAnswerUpperCased) {
  con.keys.type("5");
  con.keys.type(GetParam().answer);
  EXPECT_EQ(menu_choice(), GetParam().result);
  EXPECT_EQ(con.keys.pending(), 0u);
  ASSERT_EQ(con.keys.waits.size(), 2u);
  expect_quit_waiting(con.keys.waits[1]);
  const auto key = static_cast<std::uint8_t>(GetParam().answer[0]);
  // Enter has no glyph to look for, so the echo and the cursor one column further on are checked
  // for printable answers alone.
  if (key >= 0x20) {
    EXPECT_EQ(con.screen().cell(46, 11).ch, key);
    expect_cursor(con.screen(), 47, 11);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Only "Y" ends the main loop; Enter and the rest come back as they are.
INSTANTIATE_TEST_SUITE_P(Answers, MenuDispatchQuit,
                         ::testing::Values(QuitCase{"y", 'Y'}, QuitCase{"Y", 'Y'},
                                           QuitCase{"n", 'N'}, QuitCase{"N", 'N'},
                                           QuitCase{"\r", '\r'}, QuitCase{"q", 'Q'},
                                           QuitCase{" ", ' '}),
                         [](const auto& info) {
                           return testing_support::case_name(info.param.answer);
                         });

class MenuDispatchTwoByteKey : public MenuDispatch,
                               public ::testing::WithParamInterface<std::uint8_t> {};

// A special key sends a zero byte and then its code. The zero is no choice, so the invalid screen
// opens, and its wait for any key takes the code. If the code reached the menu instead, 0x53 would
// be read as "S" and open the address list.
TEST_P(MenuDispatchTwoByteKey, AtTheMenuIsInvalidAndItsSecondByteEndsTheWait) {
  con.keys.press(GetParam());
  con.keys.type("4");
  EXPECT_EQ(menu_choice(), 'N');
  ASSERT_EQ(con.keys.waits.size(), 2u);
  expect_invalid_waiting(con.keys.waits[1]);
  EXPECT_EQ(con.screen().cell(53, 5).ch, GetParam());  // the second byte, echoed
  // The "4" is still queued: the key press was used up by two waits, one at the menu and one at
  // the invalid screen.
  EXPECT_EQ(con.keys.pending(), 1u);
  // The next pass is a fresh menu and takes the key after the two bytes.
  EXPECT_EQ(menu_choice(), 'N');
  ASSERT_EQ(con.keys.waits.size(), 3u);
  expect_menu_waiting(con.keys.waits[2]);
  EXPECT_EQ(con.keys.pending(), 0u);
  EXPECT_EQ(total, 1);
}

// Up, Left, F1, Home, and Del and PgDn whose codes are "S" and "Q".
INSTANTIATE_TEST_SUITE_P(Keys, MenuDispatchTwoByteKey,
                         ::testing::Values(std::uint8_t{0x48}, std::uint8_t{0x4B},
                                           std::uint8_t{0x3B}, std::uint8_t{0x47},
                                           std::uint8_t{0x53}, std::uint8_t{0x51}),
                         [](const auto& info) { return testing_support::byte_name(info.param); });

// The quit question reads a single byte, unlike the menu, whose invalid screen takes up the second
// one. The code of Page Down, 0x51, is therefore left for the next menu, which reads it as "Q" and
// asks again; the "n" answers that question.
TEST_F(MenuDispatch, PageDownAtTheQuitQuestionBringsTheQuestionBack) {
  con.keys.type("5");
  con.keys.press(conio::scan::kPageDown);
  con.keys.type("n");
  // The first byte answers the question: not "Y".
  EXPECT_EQ(menu_choice(), 0);
  ASSERT_EQ(con.keys.waits.size(), 2u);
  expect_quit_waiting(con.keys.waits[1]);
  // The second byte, "Q", is the next menu's choice.
  EXPECT_EQ(menu_choice(), 'N');
  ASSERT_EQ(con.keys.waits.size(), 4u);
  expect_menu_waiting(con.keys.waits[2]);
  expect_quit_waiting(con.keys.waits[3]);
  EXPECT_EQ(con.keys.pending(), 0u);
}

// ---------------------------------------------------------------------------
// Start-up and the main loop

// Everything that happens to the files of one directory.
class DirectoryWatch {
 public:
  // Non-blocking, so that reading an empty queue fails at once instead of hanging the test. A
  // failure here is not reported by the constructor, so a test asserts ok() before it relies on
  // the watch.
  explicit DirectoryWatch(const std::string& path)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) wd_ = ::inotify_add_watch(fd_, path.c_str(), IN_ALL_EVENTS);
  }
  ~DirectoryWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would share the descriptor, and both destructors would close it.
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;
  bool ok() const { return fd_ >= 0 && wd_ >= 0; }

  struct Event {
    std::string name;
    std::uint32_t mask;
  };
  // Reading takes the events out of the queue, so a second call returns just what happened since
  // the first. The watch sees files by what is done to them, including one that is made and
  // removed again before the test looks.
  std::vector<Event> events() {
    std::vector<Event> out;
    // Aligned for the event header. A read needs room for at least one whole event, and 4096 bytes
    // hold several even with the longest file names.
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      // An empty queue gives -1 on the non-blocking descriptor, and this is the usual way out of
      // the loop.
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        inotify_event ev{};
        std::memcpy(&ev, buf + at, sizeof ev);
        const char* name = buf + at + static_cast<ssize_t>(sizeof(inotify_event));
        // An event on the directory itself has no name and a length of 0. Otherwise the name is
        // padded with zero bytes, and building the string from the pointer stops at the first of
        // them.
        out.push_back({ev.len > 0 ? std::string(name) : std::string(), ev.mask});
        // The length counts the padding, so header plus length leads to the next event. For
        // "tagsmt.cfg", 10 characters and a zero padded to 16 bytes follow a header of 16, a step
        // of 32.
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev.len);
      }
    }
    return out;
  }

 private:
  int fd_;
  int wd_ = -1;
};

// Opening, reading and closing a file opened for reading are left out, as start-up does these.
// IN_CLOSE_WRITE catches a file opened for writing even if no byte was written, and the two moves
// catch a replacement by renaming.
constexpr std::uint32_t kChanges =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ATTRIB;

// Events without a name are opens of the directory itself, such as a listing, and do not count as
// opened files. The set makes several opens of one file count once.
std::set<std::string> opened(const std::vector<DirectoryWatch::Event>& events) {
  std::set<std::string> names;
  for (const auto& e : events) {
    if ((e.mask & IN_OPEN) != 0 && !e.name.empty()) names.insert(e.name);
  }
  return names;
}

void expect_no_changes(const std::vector<DirectoryWatch::Event>& events) {
  for (const auto& e : events) {
    // One event may carry several bits, so the mask is tested against the whole set, and a failure
    // prints it in hexadecimal to show which bit was there.
    EXPECT_EQ(e.mask & kChanges, 0u)
        << "'" << e.name << "' changed, event mask 0x" << std::hex << e.mask;
  }
}

// Two records, CR LF lines, as the address file holds them.
const std::string kAddressBytes =
    "Alpha\r\na2\r\na3\r\na4\r\na5\r\n"
    "Beta\r\nb2\r\nb3\r\nb4\r\nb5\r\n";
// Lines end in LF alone here and in CR LF in the address file, so a program that wrote either file
// back with the other's line ends would show in the comparison of bytes.
const std::string kHeaderBytes = "Sender Ltd\nh2\nh3\nh4\nh5\n";

class StartUp : public ::testing::Test {
 protected:
  ScopedTempDir dir;
  testing_support::MemoryPrinter printer;
  RecordingConsole con;
};

struct ConfigCase {
  const char* name;
  // A std::string and not a pointer, because one case holds a zero byte, which would end a C
  // string.
  std::string bytes;
  std::uint8_t attribute;
};

class StartUpColours : public StartUp, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(StartUpColours, FirstCharacterOfTheConfigurationPicksTheColours) {
  write_file("tagsmt.cfg", GetParam().bytes);
  // Invalid choice, any key, then a confirmed quit: this passes through each kind of screen
  // checked below in four waits.
  con.keys.type(
      "x"
      "k"
      "5y");
  EXPECT_EQ(run_main(printer), 0);
  EXPECT_EQ(con.keys.pending(), 0u);
  ASSERT_EQ(con.keys.waits.size(), 4u);
  // Every screen of the run: menu, invalid choice, menu, Quit.
  expect_menu_waiting(con.keys.waits[0]);
  expect_all_attributes(con.keys.waits[0], GetParam().attribute);
  expect_invalid_waiting(con.keys.waits[1]);
  expect_all_attributes(con.keys.waits[1], GetParam().attribute);
  expect_all_attributes(con.keys.waits[2], GetParam().attribute);
  expect_quit_waiting(con.keys.waits[3]);
  expect_all_attributes(con.keys.waits[3], GetParam().attribute);
  // The way out: blank, bright white on black.
  expect_screen(con.screen(), {});
  // The way out has the same attribute whether the run was in colour or not, so 0x0F is fixed here
  // and does not come from the case.
  expect_all_attributes(con.screen(), 0x0F);
  EXPECT_EQ(con.screen().attribute(), 0x0F);
  expect_cursor(con.screen(), 1, 1);
}

// Carriage returns in front are skipped, and the next byte decides: "\r\nC" is judged by its line
// feed and gives 0x0F, while "\r\r\rC" gives 0x1F. In the Ctrl-Z case the literal is split because
// "\x1aC" would read the C as a further hexadecimal digit. The zero byte case gives its length, as
// the string would otherwise be empty.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUpColours,
    ::testing::Values(
        ConfigCase{"upper_c", "C", 0x1F}, ConfigCase{"upper_c_newline", "C\r\n", 0x1F},
        ConfigCase{"upper_c_then_more", "CM\n", 0x1F}, ConfigCase{"lower_c", "c", 0x0F},
        ConfigCase{"space", " ", 0x0F}, ConfigCase{"space_then_c", " C", 0x0F},
        ConfigCase{"digit", "1", 0x0F}, ConfigCase{"line_feed", "\n", 0x0F},
        ConfigCase{"line_feed_then_c", "\nC", 0x0F}, ConfigCase{"cr_lf_then_c", "\r\nC", 0x0F},
        ConfigCase{"cr_then_c", "\rC", 0x1F}, ConfigCase{"crs_then_c", "\r\r\rC", 0x1F},
        ConfigCase{"mono", "M\n", 0x0F}, ConfigCase{"empty", "", 0x0F},
        ConfigCase{"ctrl_z", "\x1a", 0x0F},
        ConfigCase{"ctrl_z_then_c",
                   "\x1a"
                   "C",
                   0x0F},
        ConfigCase{"nul", std::string("\0C", 2), 0x0F}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST_F(StartUp, MissingConfigurationTellsTheUserAndEndsWithStatusZero) {
  write_file(tagsmith::kAddressFile, kAddressBytes);
  write_file(tagsmith::kHeaderFile, kHeaderBytes);
  // The watch starts after the files are written, so that the test's own writes are not among the
  // events.
  DirectoryWatch watch(dir.path());
  ASSERT_TRUE(watch.ok());
  // Something on screen before: the message clears it.
  conio::gotoxy(30, 12);
  conio::cputs("before");
  // The "x" answers the message. The "5y" would quit from a menu and must stay unread, which is
  // the two pending keys checked at the end.
  con.keys.type(
      "x"
      "5y");
  // The end of the program is thrown as an exception, so the test can look at the status and the
  // screen afterwards. A plain return is a failure.
  try {
    run_main(printer);
    ADD_FAILURE() << "main returned instead of ending the program";
  } catch (const tagsmith::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(e.keep_screen_text);
  }
  // The last text is 25 characters long from column 1, so the cursor waits in column 26 of row 5.
  const std::vector<Text> message = {
      {1, 3, "Config needs to be run to configure the Program for your system."},
      {1, 4, "Type \"config\" at the prompt followed by the enter key."},
      {1, 5, "Press any key to continue"}};
  ASSERT_EQ(con.keys.waits.size(), 1u);  // one key, no more
  expect_screen(con.keys.waits[0], message);
  expect_cursor(con.keys.waits[0], 26, 5);
  // With no configuration no colours have been picked, so the screen still has the attribute it
  // started with.
  expect_all_attributes(con.keys.waits[0], conio::kStartupAttribute);
  // The key is not echoed and the screen stays.
  expect_screen(con.screen(), message);
  expect_cursor(con.screen(), 26, 5);
  EXPECT_EQ(con.keys.pending(), 2u);
  // Neither data file was opened, nothing was written.
  const auto events = watch.events();
  // Trying to open the missing configuration leaves no event, since there is no such file, and the
  // set is empty although start-up looked for it.
  EXPECT_EQ(opened(events), std::set<std::string>{});
  expect_no_changes(events);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// No key is queued, so the wait under the message meets the end of input. The message is the same,
// but the status is 1 where a key press gives 0.
TEST_F(StartUp, MissingConfigurationAndNoKeyEndsWithStatusOne) {
  try {
    run_main(printer);
    ADD_FAILURE() << "main returned instead of ending the program";
  } catch (const tagsmith::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(e.keep_screen_text);
  }
  EXPECT_EQ(testing_support::trimmed_row(con.screen(), 5), "Press any key to continue");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(StartUp, QuitWritesNothingAndEndsOnAClearedScreen) {
  write_file("tagsmt.cfg", "C\r\n");
  write_file(tagsmith::kAddressFile, kAddressBytes);
  write_file(tagsmith::kHeaderFile, kHeaderBytes);
  DirectoryWatch watch(dir.path());
  ASSERT_TRUE(watch.ok());
  con.keys.type(
      "2"
      "q\r"
      "5y");
  EXPECT_EQ(run_main(printer), 0);
  EXPECT_EQ(con.keys.pending(), 0u);
  // The address list shows what start-up loaded.
  ASSERT_GE(con.keys.waits.size(), 2u);
  const Screen& list = con.keys.waits[1];
  EXPECT_EQ(testing_support::trimmed_row(list, 1), "                1        Alpha");
  EXPECT_EQ(testing_support::trimmed_row(list, 2), "                2        Beta");
  EXPECT_EQ(testing_support::trimmed_row(list, 3), "");
  expect_screen(con.screen(), {});
  expect_all_attributes(con.screen(), 0x0F);
  expect_cursor(con.screen(), 1, 1);
  const auto events = watch.events();
  // The set must match exactly, so a lock file or a temporary one opened on the way would fail
  // here even if it had been removed by the end.
  EXPECT_EQ(opened(events),
            (std::set<std::string>{"tagsmt.cfg", tagsmith::kAddressFile, tagsmith::kHeaderFile}));
  expect_no_changes(events);
  EXPECT_EQ(testing_support::read_file(tagsmith::kAddressFile), kAddressBytes);
  EXPECT_EQ(testing_support::read_file(tagsmith::kHeaderFile), kHeaderBytes);
  EXPECT_EQ(testing_support::read_file("tagsmt.cfg"), "C\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            3);
}

// Enter at the quit question counts as a refusal, just as "n" does, and the loop goes on to a new
// menu.
TEST_F(StartUp, OnlyAConfirmedQuitEndsTheLoop) {
  write_file("tagsmt.cfg", "C");
  con.keys.type(
      "5n"
      "x"
      "k"
      "4"
      "5\r"
      "5Y");
  EXPECT_EQ(run_main(printer), 0);
  EXPECT_EQ(con.keys.pending(), 0u);
  // The keys add up to nine waits: "5n" two, "x" and "k" two, "4" one, "5" with Enter two and "5Y"
  // two. "4" opens no screen, so waits 4 and 5 are both menus.
  ASSERT_EQ(con.keys.waits.size(), 9u);
  expect_menu_waiting(con.keys.waits[0]);
  expect_quit_waiting(con.keys.waits[1]);
  expect_menu_waiting(con.keys.waits[2]);
  expect_invalid_waiting(con.keys.waits[3]);
  expect_menu_waiting(con.keys.waits[4]);
  expect_menu_waiting(con.keys.waits[5]);
  expect_quit_waiting(con.keys.waits[6]);
  expect_menu_waiting(con.keys.waits[7]);
  expect_quit_waiting(con.keys.waits[8]);
}

struct EndCase {
  const char* name;
  std::string keys;
  // This counts the last wait too, the one that finds no key: after "5n" the menu and the question
  // had their keys, and the menu that comes back is the third.
  std::size_t waits;
};

class StartUpEndOfInput : public StartUp, public ::testing::WithParamInterface<EndCase> {};

TEST_P(StartUpEndOfInput, EndsWithStatusOneOnAClearedScreen) {
  write_file("tagsmt.cfg", "C");
  write_file(tagsmith::kAddressFile, kAddressBytes);
  write_file(tagsmith::kHeaderFile, kHeaderBytes);
  DirectoryWatch watch(dir.path());
  ASSERT_TRUE(watch.ok());
  con.keys.type(GetParam().keys);
  // Unlike the missing configuration, the end of input inside the loop comes back as a returned
  // status, and the screen is cleared on the way out.
  EXPECT_EQ(run_main(printer), 1);
  EXPECT_EQ(con.keys.waits.size(), GetParam().waits);
  expect_screen(con.screen(), {});
  expect_all_attributes(con.screen(), 0x0F);
  expect_cursor(con.screen(), 1, 1);
  expect_no_changes(watch.events());
}

INSTANTIATE_TEST_SUITE_P(Table, StartUpEndOfInput,
                         ::testing::Values(EndCase{"at_the_menu", "", 1},
                                           EndCase{"at_the_quit_question", "5", 2},
                                           EndCase{"at_the_invalid_choice", "x", 2},
                                           EndCase{"after_a_declined_quit", "5n", 3}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
