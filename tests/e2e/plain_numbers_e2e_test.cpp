// Every number on tagsmith's command line is plain decimal: "010" is not
// octal 8, "0X1F" not hex 31. Anything else is refused, naming the option,
// with status 2 and nothing done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::TempDir;

// 31 entries, so that octal 010 and hex 0X1F would each name one.
std::string address_book() {
  // Gives the same bytes on each call, which lets expect_refused compare the file on disk with a
  // freshly built book.
  std::string bytes;
  // Counts from 1 so that the number in a name is the entry's number: PERSON10 is entry 10.
  for (int i = 1; i <= 31; ++i)
    bytes +=
        testing_support::record_bytes(testing_support::named_record("PERSON" + std::to_string(i)));
  return bytes;
}

void write_files(const TempDir& dir) {
  testing_support::write_files(dir, "FROM\n\n\n\n\n", address_book());
}

using testing_support::tagsmith;

// A command line with one number in it, "@" where the number goes, and the
// name the refusal must give.
struct NumberSlot {
  // The first half of the test's name, so letters and digits only.
  const char* name;
  std::vector<std::string> args;
  // Looked for in the error output together with its colon. A number without an option of its own
  // is called "N:".
  const char* option;
};

void PrintTo(const NumberSlot& s, std::ostream* os) { *os << s.name; }

// Puts the value in place of "@". In "@,10" only the first half is replaced, so "010" gives
// "010,10", where the second number is good and the first alone can cause the refusal.
std::vector<std::string> with_value(const std::vector<std::string>& args, const std::string& v) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    if (a == "@") {
      out.push_back(v);
    } else if (a == "@,10") {
      out.push_back(v + ",10");
    } else {
      out.push_back(a);
    }
  }
  return out;
}

// Apart from the "@" each command line is a valid one, so status 2 can come only from the number.
// In DeleteSecondEntry a good 2 stands before the bad number: a program that deleted as it read
// would already have removed entry 2, and the comparison of add.dta would show it.
const NumberSlot kWholeSlots[] = {
    {"DeleteEntry", {"delete", "@"}, "N:"},
    {"DeleteSecondEntry", {"delete", "2", "@"}, "N:"},
    {"EditEntry", {"edit", "@", "--line", "1", "NEW"}, "N:"},
    {"EditLine", {"edit", "1", "--line", "@", "NEW"}, "--line:"},
    {"PrintEntry", {"print", "@"}, "N:"},
    {"PrintCopies", {"print", "--copies", "@", "1"}, "--copies:"},
    {"PreviewEntry", {"preview", "@"}, "N:"},
    {"PreviewStart",
     {"preview", "--stock", "letter-2x5", "--start", "@", "1", "-o", "s.pdf"},
     "--start:"},
    {"PreviewCopies",
     {"preview", "--stock", "letter-2x5", "--copies", "@", "1", "-o", "s.pdf"},
     "--copies:"},
    {"PrintStart", {"print", "--stock", "letter-2x5", "--start", "@", "1"}, "--start:"},
};

// These options take a fraction too, so they have a list of bad values of their own.
const NumberSlot kDecimalSlots[] = {
    {"RenderDpi", {"render", "--dpi", "@", "-o", "a.png", "add.dta"}, "--dpi:"},
    {"PreviewDpi", {"preview", "--dpi", "@", "-o", "a.png", "1"}, "--dpi:"},
    {"StockDpi", {"stock", "--test", "letter-2x5", "--dpi", "@", "-o", "a.png"}, "--dpi:"},
    {"PreviewAt", {"preview", "--paper", "a4", "--at", "@,10", "-o", "a.pdf", "1"}, "--at:"},
};

// Octal, hex, binary, exponents, signs, spaces, points, nothing, too large.
const char* const kNotWhole[] = {"010", "0X1F", "0x10", "0b11", "1e2", "+3",
                                 " 3",  "3 ",   "3.0",  "",     "-1",  "99999999999999999999",
                                 "1,5", "٣",    "three"};
const char* const kNotDecimal[] = {"010", "0X1F", "0x10", "1e2", "+3",  " 3",    "",      "-1",
                                   "1.",  ".5",   "nan",  "inf", "2/3", "0x1p4", "150dpi"};

// Two fixtures, because each is paired with its own tables. Combine runs every slot with every
// value: 10 by 15 gives 150 tests for whole numbers, 4 by 15 gives 60 for decimal ones.
class NotWhole : public ::testing::TestWithParam<std::tuple<NumberSlot, const char*>> {};
class NotDecimal : public ::testing::TestWithParam<std::tuple<NumberSlot, const char*>> {};

// Runs one command line in a fresh folder and checks both halves of a refusal: what is said, and
// that nothing was done.
void expect_refused(const NumberSlot& slot, const std::string& value) {
  TempDir dir;
  write_files(dir);
  const CommandResult r = tagsmith(dir, with_value(slot.args, value));
  // Rules out an end by a signal, so that the code compared next is a real exit status.
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 2) << r.err;
  EXPECT_NE(r.err.find(slot.option), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(value), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.read("add.dta"), address_book());
  // These are all the output names used in the two tables. A slot that writes to another name
  // needs it added here.
  for (const char* made : {"a.png", "a.pdf", "s.pdf"}) {
    EXPECT_NE(::access(dir.file(made).c_str(), F_OK), 0) << made;
  }
}

TEST_P(NotWhole, RefusedByName) {
  expect_refused(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

TEST_P(NotDecimal, RefusedByName) {
  expect_refused(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

// The values hold spaces, points and signs, which GoogleTest does not allow in a test's name, so
// the index stands in for them. The value changes fastest: DeleteEntry_0 is "010", DeleteEntry_1
// is "0X1F", and DeleteSecondEntry begins at 15.
std::string case_name(const std::tuple<NumberSlot, const char*>& c, std::size_t index) {
  return std::string(std::get<0>(c).name) + "_" + std::to_string(index);
}

INSTANTIATE_TEST_SUITE_P(Options, NotWhole,
                         ::testing::Combine(::testing::ValuesIn(kWholeSlots),
                                            ::testing::ValuesIn(kNotWhole)),
                         [](const auto& info) { return case_name(info.param, info.index); });
INSTANTIATE_TEST_SUITE_P(Options, NotDecimal,
                         ::testing::Combine(::testing::ValuesIn(kDecimalSlots),
                                            ::testing::ValuesIn(kNotDecimal)),
                         [](const auto& info) { return case_name(info.param, info.index); });

// The numbers that are plain decimal mean what they say.
TEST(PlainNumbers, TenIsTenAndThirtyOneIsThirtyOne) {
  TempDir dir;
  write_files(dir);
  // Both numbers count in the list as it was before the command. Were 10 removed first and the
  // rest renumbered, PERSON31 would be entry 30 and there would be no 31.
  const CommandResult r = tagsmith(dir, {"delete", "10", "31"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_NE(r.out.find("Deleted entry 10: PERSON10\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Deleted entry 31: PERSON31\n"), std::string::npos) << r.out;
  const auto records = testing_support::address_records(dir.read("add.dta"));
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 29u);
  // Records count from 0, so PERSON8 stays at index 7; read as octal, "10" would have deleted it.
  // Index 9 held PERSON10, and PERSON11 has moved up into its place.
  EXPECT_EQ((*records)[7][0], "PERSON8");
  EXPECT_EQ((*records)[9][0], "PERSON11");
}

TEST(PlainNumbers, AFractionOfAMillimetreAndAResolutionAreTaken) {
  TempDir dir;
  write_files(dir);
  // Both forms in one argument: a fraction for one distance and a bare 0 for the other.
  const CommandResult pdf =
      tagsmith(dir, {"preview", "--paper", "a4", "--at", "12.5,0", "-o", "a.pdf", "1"});
  EXPECT_EQ(pdf.status.code, 0) << pdf.err;
  const CommandResult png = tagsmith(dir, {"preview", "--dpi", "72.5", "-o", "a.png", "1"});
  EXPECT_EQ(png.status.code, 0) << png.err;
  // Byte 0 of a PNG file is 0x89, and the three letters follow it.
  EXPECT_EQ(dir.read("a.png").substr(1, 3), "PNG");
}

// The printer's deadline and a stock file's lengths are numbers too.
TEST(PlainNumbers, ThePrinterTimeoutAndStockLengthsArePlainDecimal) {
  TempDir dir;
  write_files(dir);
  for (const char* timeout : {"010", "1e1", "+10", "10."}) {
    SCOPED_TRACE(timeout);
    // Built by hand because descriptor 4 must lead to a file. That file stands for the printer and
    // shows whether anything was sent.
    Command c;
    c.program = TAGSMITH_PATH;
    c.args = {"print", "1"};
    c.cwd = dir.path();
    c.env = {std::string("TAGSMITH_PRINTER_TIMEOUT=") + timeout};
    c.fd4_path = dir.file("printer.prn");
    const CommandResult r = run_command(c);
    EXPECT_EQ(r.status.code, 2) << r.err;
    EXPECT_NE(r.err.find(std::string("TAGSMITH_PRINTER_TIMEOUT is \"") + timeout + "\", not a "),
              std::string::npos)
        << r.err;
    // The timeout is refused before the first byte of the label goes out.
    EXPECT_EQ(dir.read("printer.prn"), "");
  }
  // The part that is right in every stock file below. It leaves out the label size, because one
  // case supplies its own.
  const std::string rest =
      "across = 1\ndown = 1\nleft = \"0mm\"\ntop = \"0mm\"\npitch_x = \"100mm\"\n"
      "pitch_y = \"50mm\"\n";
  // One key for each kind of figure: a single length, a size joined by "x" and an offset joined by
  // a comma. Each kind has its own wording in the refusal.
  const struct {
    const char* key;
    const char* value;
    const char* told;
  } lengths[] = {
      {"padding", "1e1mm", "key padding: \"1e1mm\" is not a length"},
      {"padding", "010mm", "key padding: \"010mm\" is not a length"},
      {"label", "1e2x50mm", "key label: \"1e2x50mm\" is not a size"},
      {"offset", "010,0mm", "key offset: \"010,0mm\" is not an offset"},
  };
  for (const auto& l : lengths) {
    SCOPED_TRACE(l.value);
    std::string stock = "[mine]\npage = \"a4\"\n" + rest;
    // TOML does not allow a key twice in one table. With a good label line already there, the file
    // would be wrong for that reason and the bad size would not be what is tested.
    if (std::string(l.key) != "label") stock += "label = \"100x50mm\"\n";
    stock += std::string(l.key) + " = \"" + l.value + "\"\n";
    dir.write("stock.toml", stock);
    const CommandResult r = tagsmith(
        dir, {"preview", "--stock-file", "stock.toml", "--stock", "mine", "-o", "s.pdf", "1"});
    EXPECT_EQ(r.status.code, 2) << r.err;
    EXPECT_NE(r.err.find("stock.toml:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(l.told), std::string::npos) << r.err;
    EXPECT_NE(::access(dir.file("s.pdf").c_str(), F_OK), 0);
  }
  // The same file with plain figures is taken.
  dir.write("stock.toml",
            "[mine]\npage = \"a4\"\n" + rest + "label = \"100x50mm\"\npadding = \"1.5mm\"\n");
  // Shows that the refusals above came from the figures and not from the text they share.
  const CommandResult taken = tagsmith(
      dir, {"preview", "--stock-file", "stock.toml", "--stock", "mine", "-o", "s.pdf", "1"});
  EXPECT_EQ(taken.status.code, 0) << taken.err;
}

// A label placed on A4 or Letter stays on the page, or is refused naming it.
TEST(PlainNumbers, ALabelPlacedOffThePageIsRefusedNamingThePage) {
  TempDir dir;
  write_files(dir);
  // The refused rows cross one edge or both. At "200,10" only 10 mm of the 210 mm width are left,
  // at "10,290" only 7 mm of the height, and on Letter "10,270" leaves 9.4 mm.
  const struct {
    const char* paper;
    const char* at;
    const char* page;  // empty: taken
  } cases[] = {
      {"a4", "1000,1000", "an A4 page (210 by 297 mm)"},
      {"a4", "200,10", "an A4 page (210 by 297 mm)"},
      {"a4", "10,290", "an A4 page (210 by 297 mm)"},
      {"letter", "10,270", "a Letter page (215.9 by 279.4 mm)"},
      {"a4", "0,0", ""},
      {"letter", "10,10", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + " " + c.at);
    const CommandResult r =
        tagsmith(dir, {"preview", "--paper", c.paper, "--at", c.at, "-o", "a.pdf", "1"});
    if (*c.page == '\0') {
      EXPECT_EQ(r.status.code, 0) << r.err;
      EXPECT_EQ(dir.read("a.pdf").substr(0, 5), "%PDF-");
      ::unlink(dir.file("a.pdf").c_str());
      // The PDF is gone by now, so a refused case placed after a taken one would not find it and
      // count it as its own output.
      continue;
    }
    EXPECT_EQ(r.status.code, 2) << r.err;
    // The position is repeated as it was typed, so c.at can be compared without any rounding.
    EXPECT_NE(r.err.find(std::string("placed at ") + c.at + " mm runs off " + c.page),
              std::string::npos)
        << r.err;
    EXPECT_NE(::access(dir.file("a.pdf").c_str(), F_OK), 0);
  }
}

}  // namespace
