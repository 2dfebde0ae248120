// Address lines between UTF-8 and code page 437, and CSV rows, with bytes
// written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "csv/csv.hpp"
#include "support/case_names.hpp"
#include "unicode/cp437_text.hpp"

namespace {

using tagsmith::book::csv_row;
using tagsmith::book::CsvReader;
using tagsmith::book::CsvRow;
using tagsmith::book::display_text;
using tagsmith::book::line_from_utf8;
using tagsmith::book::parse_csv;
using tagsmith::book::pull_from;
using tagsmith::book::utf8_from_line;

// A typed line and the bytes it must become in add.dta, one byte a character.
struct ToBytes {
  std::string utf8;
  std::string bytes;
};

class LineToCp437 : public ::testing::TestWithParam<ToBytes> {};

// A result carries either bytes or a problem. The problem is checked first, so a refused line
// fails with its reason and not with a puzzling difference in bytes.
TEST_P(LineToCp437, GivesTheCodePageBytes) {
  const auto result = line_from_utf8(GetParam().utf8);
  ASSERT_FALSE(result.problem) << *result.problem;
  EXPECT_EQ(result.bytes, GetParam().bytes);
}

// Some literals are cut in two because a hex escape takes in every hex digit that follows:
// \"\\x9F\" directly before an e would be read as one number, 9Fe. Keep the cut when adding a case
// whose next letter is a digit or a to f.
INSTANTIATE_TEST_SUITE_P(
    Letters, LineToCp437,
    ::testing::Values(ToBytes{"JOHN SMITH", "JOHN SMITH"}, ToBytes{"Caf\xC3\xA9", "Caf\x82"},
                      ToBytes{"\xC3\x87\xC3\xBC", "\x80\x81"},  // Ç ü
                      ToBytes{"Stra\xC3\x9F"
                              "e",
                              "Stra\xE1"
                              "e"},  // ß
                      ToBytes{"\xC2\xA3"
                              "5 \xC2\xBD",
                              "\x9C"
                              "5 \xAB"},  // £ ½
                      ToBytes{"\xC3\x89"
                              "cole",
                              "\x90"
                              "cole"},                  // É
                      ToBytes{"\xE2\x95\x94", "\xC9"},  // ╔
                      ToBytes{"~ 100%", "~ 100%"},
                      ToBytes{"a\xC2\xA0"
                              "b",
                              "a\xFF"
                              "b"},  // the no-break space is 0xFF
                      ToBytes{std::string(39, 'x'), std::string(39, 'x')},
                      // 39 characters, 78 bytes of UTF-8: characters count, not bytes.
                      ToBytes{[] {
                                std::string s;
                                // Each turn adds one character of two bytes. A limit that counted
                                // bytes would refuse this line, though its 39 characters just fit.
                                for (int i = 0; i < 39; ++i) s += "\xC3\xA9";
                                return s;
                              }(),
                              std::string(39, '\x82')},
                      ToBytes{"", ""}),
    [](const auto& info) { return testing_support::case_name(info.param.utf8); });

// Only a telling part of the message is compared, so the wording around it can change without
// touching these cases.
struct Refused {
  std::string utf8;
  std::string problem_part;
};

class LineRefused : public ::testing::TestWithParam<Refused> {};

// If a line is taken after all, the failure shows the bytes it was taken as.
TEST_P(LineRefused, SaysWhy) {
  const auto result = line_from_utf8(GetParam().utf8);
  ASSERT_TRUE(result.problem) << "taken as " << result.bytes;
  EXPECT_NE(result.problem->find(GetParam().problem_part), std::string::npos) << *result.problem;
}

// The limit is met from above: 40 characters are refused where 39 pass in the suite before. CR, LF
// and the two together all count as a line break, since any of them would upset the five-line
// records. U+0085 is valid UTF-8, so it is refused as a control character and not as bad encoding.
INSTANTIATE_TEST_SUITE_P(
    Problems, LineRefused,
    ::testing::Values(Refused{std::string(40, 'x'), "40 characters long; a line holds at most 39"},
                      Refused{"5 \xE2\x82\xAC", "U+20AC, which code page 437 has not got"},  // €
                      Refused{"one\ntwo", "line break"}, Refused{"one\r\ntwo", "line break"},
                      Refused{"end\r", "line break"},
                      Refused{"tab\there", "control character U+0009"},
                      Refused{"esc\x1B[2J", "control character U+001B"},
                      Refused{"del\x7F", "control character U+007F"},
                      Refused{"c1\xC2\x85", "control character U+0085"},
                      Refused{"cut \xC3", "not valid UTF-8"},          // truncated sequence
                      Refused{"\xC0\xAF", "not valid UTF-8"},          // overlong '/'
                      Refused{"\xED\xA0\x80", "not valid UTF-8"},      // a surrogate
                      Refused{"\xF4\x90\x80\x80", "not valid UTF-8"},  // past U+10FFFF
                      Refused{"\xFF", "not valid UTF-8"}),
    [](const auto& info) { return testing_support::case_name(info.param.utf8); });

// Each of the 223 bytes from 0x20 to 0xFF, without 0x7F, must survive the way to UTF-8 and back.
// If two bytes shared a character, at least one of them would come back as the other.
TEST(LineFromCp437, EveryStorableByteComesBackThroughUtf8) {
  // The counter is wider than a byte on purpose: an unsigned char could not pass 0xFF and the loop
  // would not end.
  for (unsigned b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    const std::string byte(1, static_cast<char>(b));
    const auto utf8 = utf8_from_line(byte);
    ASSERT_FALSE(utf8.problem) << std::hex << b;
    const auto back = line_from_utf8(utf8.bytes);
    ASSERT_FALSE(back.problem) << std::hex << b << ": " << *back.problem;
    EXPECT_EQ(back.bytes, byte) << std::hex << b;
  }
}

// A round trip alone would also pass with two characters swapped in both directions, so some
// glyphs are fixed by hand here.
TEST(LineFromCp437, KnownGlyphsAndRefusedBytes) {
  EXPECT_EQ(utf8_from_line("Montr\x82"
                           "al")
                .bytes,
            "Montr\xC3\xA9"
            "al");
  EXPECT_EQ(utf8_from_line("\xE1\x9C").bytes, "\xC3\x9F\xC2\xA3");
  EXPECT_EQ(utf8_from_line("1\xFF"
                           "A")
                .bytes,
            "1\xC2\xA0"
            "A");  // the no-break space, not a plain blank
  // These are the bytes left out of the round trip: those below 0x20, and 0x7F. One of them
  // anywhere in the line refuses all of it.
  for (const std::string& bad :
       {std::string("a\tb"), std::string("\x01"), std::string("\x7F"), std::string("x\r")}) {
    const auto result = utf8_from_line(bad);
    ASSERT_TRUE(result.problem) << bad;
    EXPECT_NE(result.problem->find("which a typed line cannot hold"), std::string::npos);
  }
}

// With true the text comes out as UTF-8 glyphs; with false as plain ASCII look-alikes, where ESC
// becomes < and the accented letter a bare e. Either way no raw ESC reaches the terminal, where it
// could start a control sequence.
TEST(DisplayText, ControlBytesBecomeGlyphsNeverRawBytes) {
  EXPECT_EQ(display_text("\x01\x1B\x82", true), "\xE2\x98\xBA\xE2\x86\x90\xC3\xA9");
  EXPECT_EQ(display_text("\x1B"
                         "x\x82",
                         false),
            "<xe");
}

struct Parse {
  std::string text;
  std::vector<CsvRow> rows;
};

// Two tests share these cases: one parses the text whole, the other feeds it in small pieces. A
// case added to the list runs through both.
class CsvParse : public ::testing::TestWithParam<Parse> {};

TEST_P(CsvParse, GivesTheRows) {
  const auto table = parse_csv(GetParam().text);
  ASSERT_FALSE(table.error) << table.error->what;
  EXPECT_EQ(table.rows, GetParam().rows);
}

// Rules the cases fix: a last row needs no line end; a byte order mark is dropped; a comma at the
// end gives one more empty field; a blank line is a row with one empty field, while empty text has
// no rows; blanks around a field stay; rows may differ in length. Only LF or CR LF ends a row, so
// a lone CR is data, and of CR CR LF the first CR stays in the field.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvParse,
    ::testing::Values(
        Parse{"a,b,c\r\n", {{"a", "b", "c"}}}, Parse{"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        Parse{"\"x,y\",\"say \"\"hi\"\"\"\r\n", {{"x,y", "say \"hi\""}}},
        Parse{"\xEF\xBB\xBF"
              "a,b\r\n",
              {{"a", "b"}}},
        Parse{"\"a\r\nb\",c\r\n", {{"a\r\nb", "c"}}}, Parse{"a,\r\n,\r\n", {{"a", ""}, {"", ""}}},
        Parse{"\"\",\"\"\"\"\n", {{"", "\""}}}, Parse{"\r\n", {{""}}},
        Parse{" a , b \n", {{" a ", " b "}}}, Parse{"x\ry,z\n", {{"x\ry", "z"}}}, Parse{"", {}},
        Parse{"long,fields,three\nx\n", {{"long", "fields", "three"}, {"x"}}},
        Parse{"a\rb\r\nc\r\r\n", {{"a\rb"}, {"c\r"}}}),
    [](const auto& info) { return testing_support::case_name(info.param.text); });

// A reader is handed what a pipe gives: a few bytes at a time, a row, a
// field, a quote pair or a CR LF split anywhere.
TEST_P(CsvParse, GivesTheSameRowsAFewBytesAtATime) {
  // At 1 byte a time each quote pair and CR LF is split; the other sizes move the cut to different
  // places.
  for (const std::size_t piece : {1, 2, 3, 5}) {
    // The wrapper hands on at most piece bytes however many the reader asks for, so a short read
    // must not be taken for the end of the text.
    CsvReader reader([whole = pull_from(GetParam().text), piece](
                         char* out, std::size_t n) { return whole(out, std::min(n, piece)); },
                     ',');
    std::vector<CsvRow> rows;
    // next returns false both at the end and at an error, so error() has to be looked at after the
    // loop.
    for (CsvRow row; reader.next(row);) rows.push_back(row);
    ASSERT_FALSE(reader.error()) << piece << " bytes: " << reader.error()->what;
    EXPECT_EQ(rows, GetParam().rows) << piece << " bytes at a time";
  }
}

// Row and column count from 1, and the column is the field's number, not a place in the text.
struct Broken {
  std::string text;
  int row;
  int column;
  std::string what;
};

class CsvBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(CsvBroken, NamesRowAndColumn) {
  const auto table = parse_csv(GetParam().text);
  ASSERT_TRUE(table.error);
  EXPECT_EQ(table.error->row, GetParam().row);
  EXPECT_EQ(table.error->column, GetParam().column);
  EXPECT_EQ(table.error->what, GetParam().what);
}

// An unclosed quote is only noticed at the end of the text, yet it is reported where the field
// began: row 2, field 2.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvBroken,
    ::testing::Values(Broken{"a,b\r\nc,\"open\r\n", 2, 2, "a quoted field is not closed"},
                      Broken{"a,b\r\nc,d\r\ne,\"f\"g\r\n", 3, 2,
                             "text follows the closing quote of a field"},
                      Broken{"a,b\"c\r\n", 1, 2, "a quote inside a field that is not quoted"}),
    [](const auto& info) { return testing_support::case_name(info.param.text); });

struct TooLong {
  std::string text;
  int row;
  int column;
};

// The reader's last argument is the longest row it takes. It keeps a stray quote from swallowing a
// whole large file into one field.
class CsvTooLong : public ::testing::TestWithParam<TooLong> {};

// Rows of at most 5 bytes (delimiters counted, the row's end not).
TEST_P(CsvTooLong, NamesTheRowAndTheFieldThatPassesTheLongest) {
  CsvReader reader(pull_from(GetParam().text), ',', 5);
  CsvRow row;
  // Rows before the long one are handed out as usual; the loop only runs the reader forward to its
  // error.
  while (reader.next(row)) {
  }
  ASSERT_TRUE(reader.error());
  EXPECT_EQ(reader.error()->row, GetParam().row);
  EXPECT_EQ(reader.error()->column, GetParam().column);
  EXPECT_EQ(reader.error()->what,
            "the row is longer than 5 bytes, more than any row of addresses holds");
}

// In \"ab,cde\" the sixth byte falls in field 2, in \"ab,c,d\" in field 3. Enclosing quotes are
// not counted, so the quoted abcd is 4 bytes and passes, while a doubled quote counts as one:
// abc\"de is 6. A lone CR counts like any other byte.
INSTANTIATE_TEST_SUITE_P(Rows, CsvTooLong,
                         ::testing::Values(TooLong{"ab,cd\r\nab,cde\r\n", 2, 2},
                                           TooLong{"abcde\nabcdef\n", 2, 1},
                                           TooLong{"\"abcd\"\n\"abc\"\"de\"\n", 2, 1},
                                           TooLong{"ab,c,d\n", 1, 3}, TooLong{"a\rbcde\n", 1, 1}),
                         [](const auto& info) {
                           // gtest takes only letters, digits and underscores in a case name, so
                           // the raw text cannot serve as one.
                           return testing_support::case_name(info.param.text);
                         });

// Both rows are exactly 5 bytes by that count. The second takes 8 in the text, but its outer
// quotes are free and the pair counts once.
TEST(CsvRows, LengthUpToTheLongestIsTaken) {
  CsvReader reader(pull_from("ab,cd\n\"ab\"\"cd\"\n"), ',', 5);
  std::vector<CsvRow> rows;
  for (CsvRow row; reader.next(row);) rows.push_back(row);
  EXPECT_FALSE(reader.error());
  EXPECT_EQ(rows, (std::vector<CsvRow>{{"ab", "cd"}, {"ab\"cd"}}));
}

// A comma, a quote, a blank at either end or a line break calls for quotes; the empty field goes
// without.
TEST(CsvWrite, QuotesWhereNeededAndReadsBackTheSame) {
  const CsvRow row = {"plain", "a,b", "say \"hi\"", " lead", "trail ", "", "two\r\nlines"};
  const std::string text = csv_row(row);
  EXPECT_EQ(text, "plain,\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"trail \",,\"two\r\nlines\"\r\n");
  // A second row follows so that reading back also shows where the first one ends: the line break
  // inside its last field must not split it.
  const auto back = parse_csv(text + csv_row({"x"}));
  ASSERT_FALSE(back.error);
  EXPECT_EQ(back.rows, (std::vector<CsvRow>{row, {"x"}}));
}

}  // namespace
