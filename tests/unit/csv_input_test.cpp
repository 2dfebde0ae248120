// CSV files as spreadsheets and web shops write them, imported through the
// address book command; every expected add.dta is written out by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "book_edits/actions.hpp"
#include "book_edits/import_rows.hpp"
#include "csv/address_rows.hpp"
#include "csv/csv.hpp"
#include "stock/mappings.hpp"
#include "stock/stock_file.hpp"
#include "support/book_told.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::file_exists;
using testing_support::read_file;
using testing_support::ScopedTempDir;
using testing_support::write_file;
namespace book = tagsmith::book;

// Runs the address book's import and export commands on small CSV files in a temporary directory
// and compares the exit status, the messages and the bytes of add.dta with values written out by
// hand. The fixture holds that directory and the two streams that tell() reports to; both streams
// keep their text from one command to the next, so a test that searches for a message after a
// second command clears them first. Tests further down skip the command and drive the row reader,
// the template functions and the mapping loader directly.
class CsvImport : public ::testing::Test {
 protected:
  // Each call overwrites in.csv but leaves add.dta alone, so a second import in one test adds its
  // addresses after those of the first. The result is the exit status: 0 when the rows went in, 1
  // when the file was refused.
  int import(const std::string& bytes, const book::CsvInput& input = {}) {
    write_file("in.csv", bytes);
    return testing_support::tell(book::import_entries("in.csv", false, input), io);
  }
  // Declared first, so the directory exists before the other members are built and is destroyed
  // after them.
  ScopedTempDir dir;
  std::ostringstream out, err;
  // Built from out and err, and members are initialised in order of declaration, so it has to stay
  // below them.
  testing_support::BookStreams io{out, err, true};
};

// What add.dta holds for one record of these lines.
std::string record(const std::vector<std::string>& lines) {
  std::string bytes;
  // An address takes five lines in add.dta, each ended by CR LF, and lines not given are empty:
  // record({"A", "B"}) is A, B and three bare line ends. Entries past the fifth would be dropped
  // silently, so pass at most five.
  for (std::size_t k = 0; k < 5; ++k) bytes += (k < lines.size() ? lines[k] : "") + "\r\n";
  return bytes;
}

const std::string kTwo =
    record({"ANNA BERG", "1 RUE DU LAC", "GENEVE"}) + record({"BO LI", "2 ELM ST", "OSLO"});

// One way of writing the same two addresses as a file. The bytes are a std::string because the
// UTF-16 cases hold zero bytes, at which a C string would end.
struct Spelling {
  const char* name;
  std::string bytes;
  std::string option_encoding;  // cp1252 or latin1 when asked
};

class CsvSpellings : public CsvImport, public ::testing::WithParamInterface<Spelling> {};

TEST_P(CsvSpellings, AllGiveTheSameTwoAddresses) {
  book::CsvInput input;
  // An empty name leaves the encoding at its default. The lookup's result is dereferenced
  // unchecked, so the table below may hold just names that encoding_named knows.
  if (!GetParam().option_encoding.empty()) {
    input.encoding = *book::encoding_named(GetParam().option_encoding);
  }
  ASSERT_EQ(import(GetParam().bytes, input), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), kTwo);
}

// Puts the byte-order mark first and widens each character with a zero byte: 'A' becomes 41 00 in
// little-endian order and 00 41 in big-endian order. That is right for ASCII only; a byte from 80
// up would be part of a longer UTF-8 sequence and come out as a wrong character.
std::string utf16(const std::string& ascii, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    // The braces make a string of these two characters; with parentheses the first would be taken
    // as a repeat count.
    out += little ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

const std::string kHead = "line1,line2,line3,line4,line5";
// Four commas make five fields, the last two empty. No comma may stand inside a field here,
// because joined() turns every comma into the delimiter asked for.
const std::string kRows[] = {"ANNA BERG,1 RUE DU LAC,GENEVE,,", "BO LI,2 ELM ST,OSLO,,"};

// Gives the header and both rows, each followed by the line end, the last row too. The
// no_end_on_last_row case therefore cuts two bytes, the final CR LF, off the result.
std::string joined(const std::string& end, char delimiter = ',') {
  std::string text = kHead + end + kRows[0] + end + kRows[1] + end;
  for (char& c : text) {
    if (c == ',') c = delimiter;
  }
  return text;
}

// The cases vary line end, delimiter, byte-order mark and encoding, and all must give kTwo. The
// two cases that ask for an encoding hold plain ASCII, so they show that the option does not
// disturb such text; the next test covers accented bytes. The names become part of the test names,
// so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvSpellings,
    ::testing::Values(Spelling{"comma_crlf", joined("\r\n"), ""},
                      Spelling{"semicolon_lf", joined("\n", ';'), ""},
                      Spelling{"tab_cr_only", joined("\r", '\t'), ""},
                      Spelling{"no_end_on_last_row",
                               joined("\r\n").substr(0, joined("\r\n").size() - 2), ""},
                      Spelling{"one_blank_line_after", joined("\r\n") + "\r\n", ""},
                      Spelling{"utf8_bom", "\xEF\xBB\xBF" + joined("\r\n"), ""},
                      Spelling{"utf16le_bom", utf16(joined("\r\n", '\t'), true), ""},
                      Spelling{"utf16be_bom", utf16(joined("\r\n", ';'), false), ""},
                      Spelling{"cp1252_asked", joined("\r\n"), "cp1252"},
                      Spelling{"latin1_asked", joined("\n", ';'), "latin1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvImport, WindowsText1252IsReadOnlyWhenAskedForAndOtherwiseNamedByRowAndColumn) {
  // In UTF-8 the byte DC opens a two-byte sequence and needs a continuation byte from 80 to BF
  // after it, but an L follows. It is the second byte of its field, hence "byte 2" in the message,
  // and the header counts as row 1, hence "row 2".
  const std::string text = kHead + "\r\nM\xDCLLER,K\xD6LN,,,\r\n";  // Ü Ö in Windows-1252
  EXPECT_EQ(import(text), 1);
  EXPECT_NE(err.str().find("row 2, column 1 (line1): the field is not valid UTF-8 text (byte 2"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("--encoding cp1252"), std::string::npos) << err.str();
  // A refused import must not even create the file.
  EXPECT_FALSE(file_exists("add.dta"));
  book::CsvInput input;
  input.encoding = book::Encoding::cp1252;
  ASSERT_EQ(import(text, input), 0) << err.str();
  // Two conversions meet here: DC is read as U+00DC by way of Windows-1252 and written as 9A, its
  // place in code page 437; D6 likewise becomes 99.
  EXPECT_EQ(read_file("add.dta"), record({"M\x9ALLER", "K\x99LN"}));  // cp437 Ü Ö
}

TEST_F(CsvImport, Utf16WithoutItsMarkIsToldForWhatItIs) {
  // Cuts off the two bytes of the mark, so the file starts with 6C 00, the letter l in
  // little-endian order.
  std::string text = utf16(joined("\r\n"), true).substr(2);
  EXPECT_EQ(import(text), 1);
  EXPECT_NE(err.str().find("in.csv is UTF-16 text without a byte-order mark: save it as UTF-8"),
            std::string::npos)
      << err.str();
}

TEST_F(CsvImport, TheDelimiterGivenWinsOverTheOneFound) {
  book::CsvInput input;
  // The name in the data row is not quoted, so reading with commas would split SMITH from JOHN.
  input.settings.delimiter = ';';
  // Commas only inside fields: read with ; they are text.
  ASSERT_EQ(import("line1;line2;line3;line4;line5\nSMITH, JOHN;1 ST;X;;\n", input), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), record({"SMITH, JOHN", "1 ST", "X"}));
}

TEST_F(CsvImport, DecomposedAccentsAreComposedBeforeTheCodePageCheck) {
  // CC 81 is the combining acute accent, which code page 437 lacks, so checking before composing
  // would refuse the field. Composed, E with the accent is one character, written as 90. The
  // second field mixes a decomposed and an already composed é, and both must come out as 82.
  ASSERT_EQ(import(kHead + "\nCAFE\xCC\x81,e\xCC\x81t\xC3\xA9,,,\n"), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), record({"CAF\x90", "\x82t\x82"}));  // É é
}

TEST_F(CsvImport, ACharacterTheCodePageLacksIsRefusedByNameOrTransliteratedAndListed) {
  // The literals are broken up because a hex escape takes in every hex digit that follows: without
  // the break after 9F, the e of "e 1" would become part of the escape. The same goes for the d
  // after B3 and for the two expected strings below.
  const std::string text = kHead +
                           "\nS\xC3\xB8ren \xC3\x98rsted,Stra\xC3\x9F"
                           "e 1,"
                           "\xC5\x81"
                           "\xC3\xB3"
                           "d\xC5\xBA,\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1,"
                           "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n";
  EXPECT_EQ(import(text), 1);
  EXPECT_NE(err.str().find("row 2, column 1 (line1): the field holds the character LATIN SMALL "
                           "LETTER O WITH STROKE (\xC3\xB8), U+00F8, which code page 437 has not "
                           "got"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("column 2"), std::string::npos) << "ß is in the code page";
  book::CsvInput input;
  input.settings.transliterate = true;
  // Both imports report to the same stream; clearing it lets the checks below see the second one's
  // messages alone.
  err.str("");
  ASSERT_EQ(import(text, input), 0) << err.str();
  // ß and ó stay: the code page has them.
  const std::string strasse =
      "Stra\xE1"
      "e 1";
  const std::string lodz =
      "L\xA2"
      "dz";
  // One character may become several, as the Greek theta does in "Athena", so a line can grow. In
  // the third field Ł and ź turn into L and z while ó is kept as A2.
  EXPECT_EQ(read_file("add.dta"), record({"Soren Orsted", strasse, lodz, "Athena", "Moskva"}));
  EXPECT_NE(err.str().find("row 2, column 1 (line1): S\xC3\xB8ren \xC3\x98rsted \xE2\x86\x92 "
                           "Soren Orsted"),
            std::string::npos)
      << err.str();
  // The list names fields that were changed. Column 2 went through untouched, since ß has its own
  // place in the code page, so it must not appear.
  EXPECT_EQ(err.str().find("column 2"), std::string::npos) << err.str();
}

TEST_F(CsvImport, ARowLongerThanAnyAddressIsRefusedWithoutReadingOn) {
  // The quotes make the long run a single field, so the limit is passed inside column 2, which the
  // message must name. The message below spells out the value of kMaxRowBytes, so a change to the
  // constant needs a change there too.
  EXPECT_EQ(import(kHead + "\r\nA,\"" + std::string(book::kMaxRowBytes + 10, 'x') + "\",,,\r\n"),
            1);
  EXPECT_NE(err.str().find("row 2, column 2: the row is longer than 1048576 bytes"),
            std::string::npos)
      << err.str();
}

TEST_F(CsvImport, AFileLargerThanTheRoomForAddressesIsRefusedByItsSizeAlone) {
  write_file("huge.csv", kHead + "\r\n");
  // 1L << 30 is 1073741824, the size the message repeats. The file is stretched in place and the
  // command called directly because import() would need all those bytes in memory.
  ASSERT_EQ(::truncate("huge.csv", 1L << 30), 0);  // sparse: nothing is written to disk
  EXPECT_EQ(testing_support::tell(book::import_entries("huge.csv", false), io), 1);
  EXPECT_NE(err.str().find("huge.csv is 1073741824 bytes, more than 40 addresses can take"),
            std::string::npos)
      << err.str();
}

TEST_F(CsvImport, FormulaEscapesRoundTripAndPlainExportStaysAsItWas) {
  // One line for each leading character that the escaped export guards: =, +, -, @ and the
  // apostrophe itself.
  const std::string book_bytes = record({"=SUM(A1)", "+1 555", "-X", "@HOME", "'QUOTED"});
  write_file("add.dta", book_bytes);
  ASSERT_EQ(testing_support::tell(book::export_entries(std::nullopt, false), io), 0);
  EXPECT_EQ(out.str(), kHead + "\r\n=SUM(A1),+1 555,-X,@HOME,'QUOTED\r\n");
  out.str("");
  ASSERT_EQ(testing_support::tell(book::export_entries(std::nullopt, true), io), 0);
  const std::string escaped = out.str();
  // The apostrophe needs guarding as well, or a reader could not tell a guard from text: ''QUOTED
  // loses one on the way in and is 'QUOTED again, where a bare 'QUOTED would lose its own.
  EXPECT_EQ(escaped, kHead + "\r\n'=SUM(A1),'+1 555,'-X,'@HOME,''QUOTED\r\n");
  // Empties the book, so the bytes compared at the end come from the import and not from the
  // record written at the start.
  write_file("add.dta", "");
  book::CsvInput input;
  input.settings.escaped_formulas = true;
  write_file("in.csv", escaped);
  ASSERT_EQ(testing_support::tell(book::import_entries("in.csv", true, input), io), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"), book_bytes);
}

// Two web shops' order exports: their own names, order and extra columns.
const book::Lines kShopLines = {"{First name} {Last name}", "{Company}", "{Address1} {Address2}",
                                "{City}, {Province} {Zip}", "{Country}"};

TEST_F(CsvImport, NamedColumnsMakeTheLinesAndEmptyLinesCloseUp) {
  // The second row leaves out Company, Address2 and Province. Its company line disappears and the
  // lines below move up, "{Address1} {Address2}" gives "2 Elm St" without a trailing space, and
  // "{City}, {Province} {Zip}" gives "Oslo, 0150". Order, Email and Total are named by no template
  // and are ignored.
  const std::string shop_a =
      "Order,Email,First Name,Last "
      "Name,Company,Address1,Address2,City,Province,Zip,Country,Total\r\n"
      "1001,a@x.org,Anna,Berg,Acme AB,1 Lake Rd,Unit 4,Toronto,ON,M5V 1A1,Canada,10.00\r\n"
      "1002,b@x.org,Bo,Li,,2 Elm St,,Oslo,,0150,Norway,5.00\r\n";
  // Another shop: semicolons, its columns in another order, no Company.
  const std::string shop_b =
      "Zip;City;Country;Address2;Address1;Province;Last name;First name;Phone\n"
      "10115;Berlin;Germany;;Hauptstr. 1;;Schmidt;Eva;+49 30 1\n";
  book::CsvInput input;
  input.settings.templates = kShopLines;
  ASSERT_EQ(import(shop_a, input), 0) << err.str();
  const std::string a =
      record({"Anna Berg", "Acme AB", "1 Lake Rd Unit 4", "Toronto, ON M5V 1A1", "Canada"}) +
      record({"Bo Li", "2 Elm St", "Oslo, 0150", "Norway"});
  EXPECT_EQ(read_file("add.dta"), a);
  // This shop has no Company column, and a template that names a missing column gets the whole
  // file refused, so the template is emptied. "{First name}" stays as it is: names match whatever
  // their case, "First Name" in one shop and "First name" in the other.
  input.settings.templates[1] = "";
  ASSERT_EQ(import(shop_b, input), 0) << err.str();
  EXPECT_EQ(read_file("add.dta"),
            a + record({"Eva Schmidt", "Hauptstr. 1", "Berlin, 10115", "Germany"}));
}

TEST_F(CsvImport, AddDtaKeepsFiveLinesOf39AndRefusalsNameTheTemplatesLine) {
  book::CsvInput input;
  // Six templates for an address of at most five lines: whether a row fits depends on how many of
  // its lines stay empty. The limit is checked after empty lines have closed up.
  input.settings.templates = {"{Name}",       "{Company}", "{Street}",
                              "{Zip} {City}", "{Country}", "{Phone}"};
  const std::string sixty = "Flat 12, Kensington Court Mansions 35 Kensington High Street";
  const struct {
    const char* name;
    std::string row;
    // Part of the message expected with status 1; empty when the row must be accepted.
    std::string told;
  } cases[] = {
      // No company: the street stands second on the label, and is --line3.
      {"a long line", "Ada,," + std::string("\"") + sixty + "\",W8,London,UK,\n",
       "row 2, --line3: the line is 60 characters long; a line holds at most 39"},
      {"a sixth line", "Ada,Acme,1 Rd,W8,London,UK,0207\n",
       "row 2, --line6: the address has 6 lines, and an address of add.dta holds 5"},
      // With --line2 empty the sixth template line is the fifth line.
      {"five after closing up", "Ada,,1 Rd,W8,London,UK,0207\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    err.str("");
    // Each case must start without the file, or a leftover would fail the check that a refusal
    // creates none, and an accepted row would be added after older ones.
    std::filesystem::remove("add.dta");
    const int status = import("Name,Company,Street,Zip,City,Country,Phone\n" + c.row, input);
    if (c.told.empty()) {
      EXPECT_EQ(status, 0) << err.str();
      EXPECT_EQ(read_file("add.dta"), record({"Ada", "1 Rd", "W8 London", "UK", "0207"}));
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find(c.told), std::string::npos) << err.str();
    EXPECT_FALSE(file_exists("add.dta"));
  }
}

TEST_F(CsvImport, AnUnknownColumnIsRefusedListingTheFilesColumns) {
  book::CsvInput input;
  // The file lacks two of the columns these templates name, Company and Address2; the message
  // checked is about the first of them, with the option it came from.
  input.settings.templates = kShopLines;
  EXPECT_EQ(
      import("Zip;City;Country;Address1;Province;Last name;First name\n1;B;C;D;E;F;G\n", input), 1);
  EXPECT_NE(err.str().find("the file has no column named \"Company\" (--line2); its columns are: "
                           "Zip, City, Country, Address1, Province, Last name, First name"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(file_exists("add.dta"));
}

// The rows of `text` read as `settings` say.
book::AddressRows rows_of(const std::string& text, const book::CsvSettings& settings,
                          std::size_t& at) {
  // The reader keeps references to text and at, so both must outlive the AddressRows returned:
  // pass a named string, not a temporary. The caller sets at to 0 before the first read.
  return book::AddressRows(
      [&text, &at](char* out, std::size_t n) {
        // Hands over at most what is left; once at reaches the end this is 0, which tells the
        // reader that the input is over.
        const std::size_t k = std::min(n, text.size() - at);
        text.copy(out, k, at);
        at += k;
        return k;
      },
      settings);
}

TEST(DataColumn, IsReadBesideTheLinesWhichAreFoundByNameInAnyOrder) {
  const std::string text =
      "order,line5,line4,line3,line2,line1\n"
      "ORD-1,,,RIVERTON,45 OAK AVE,JOHN SMITH\n"
      "ORD-2,,,,,MARY\n";
  book::CsvSettings settings;
  settings.data_template = "order";  // a column's name alone
  std::size_t at = 0;
  book::AddressRows rows = rows_of(text, settings, at);
  // start() reads the header and settles which column feeds which line, so it has to succeed
  // before next() is called.
  const auto started = rows.start();
  ASSERT_TRUE(started) << started.error().message;
  book::Lines lines;
  std::vector<std::string> problems;
  ASSERT_TRUE(rows.next(lines, problems));
  EXPECT_EQ(lines, (book::Lines{"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""}));
  // data() and where() speak of the row that next() read last. where() takes the line's number
  // counted from 1 and answers with the column in the file: line1 stands in column 6 here.
  EXPECT_EQ(rows.data(), "ORD-1");
  EXPECT_EQ(rows.where(1), "row 2, column 6 (line1)");
  ASSERT_TRUE(rows.next(lines, problems));
  EXPECT_EQ(lines[0], "MARY");
  EXPECT_EQ(rows.data(), "ORD-2");
  EXPECT_FALSE(rows.next(lines, problems));
  EXPECT_TRUE(problems.empty());
}

TEST(DataColumn, AMissingColumnOrAShortRowIsToldByName) {
  book::CsvSettings settings;
  settings.data_template = "sku";
  const std::string no_sku = "line1,line2,line3,line4,line5,order\n";
  std::size_t at = 0;
  book::AddressRows rows = rows_of(no_sku, settings, at);
  EXPECT_EQ(rows.start(),
            tagsmith::failure(
                "the first row names no column \"sku\" for the barcodes; its columns are: line1, "
                "line2, line3, line4, line5, order"));
  const std::string short_row = "line1,line2,line3,line4,line5,sku\nA,,,,\n";
  // The first reader has moved this shared position on, so it goes back to 0 for the second text.
  at = 0;
  book::AddressRows other = rows_of(short_row, settings, at);
  const auto other_started = other.start();
  ASSERT_TRUE(other_started) << other_started.error().message;
  book::Lines lines;
  std::vector<std::string> problems;
  // A row with a fault still returns true: the result says that a row was there, and problems says
  // what is wrong with it. Callers have to look at both.
  ASSERT_TRUE(other.next(lines, problems));
  EXPECT_EQ(problems, std::vector<std::string>{
                          "row 2: 5 fields; a row holds one for each of the 6 fields the first "
                          "row names"});
}

// A template, the fields it is filled from and the line that must result.
struct Filled {
  std::string line;
  book::CsvRow cells;
  std::string expected;
};

// A name several columns share picks none of them; "#N" picks the N-th from
// the left, unless a column is really named so.
TEST(SharedColumnNames, AreAmbiguousUntilNumbered) {
  // Names are compared without regard to case, so Name stands in columns 1 and 4, SKU in 3 and 5,
  // and line2 in 7 and 11. Item#2 is a column's real name and wins over reading it as the second
  // Item. In "#01" the leading zero keeps it from being a number, so the whole text is looked up
  // as a name.
  const std::string header = "Name,Item#2,SKU,name,Sku,line1,line2,line3,line4,line5,LINE2\n";
  const struct {
    const char* line1;
    const char* barcode;
    const char* told;  // empty: read, as `read`
    const char* read;
  } cases[] = {
      {"{Name}", "",
       "--line1 '{Name}': the file has 2 columns named \"Name\" (columns 1 and 4), which is "
       "ambiguous: write {Name#1} or {Name#2} for one of them",
       ""},
      {"{name#2}", "", "", "N2"},
      {"{ Name #1 }", "", "", "N1"},
      {"{Item#2}", "", "", "I2"},
      {"{Item}", "",
       "the file has no column named \"Item\" (--line1); its columns are: Name, "
       "Item#2, SKU, name, Sku, line1, line2, line3, line4, line5, LINE2",
       ""},
      {"{line1#1}", "", "", "L1"},
      {"{line1#2}", "",
       "--line1 '{line1#2}': the file has only 1 column named \"line1\" "
       "(column 6), no line1#2",
       ""},
      {"{Name#01}", "",
       "the file has no column named \"Name#01\" (--line1); its columns are: "
       "Name, Item#2, SKU, name, Sku, line1, line2, line3, line4, line5, LINE2",
       ""},
      {"{Name#1}", "sku",
       "--barcode 'sku': the file has 2 columns named \"sku\" (columns 3 and 5), which is "
       "ambiguous: write sku#1 or sku#2 for one of them",
       ""},
      {"{Name#1}", "SKU#2", "", "N1"},
      {"", "SKU#1",
       "row 1: the file has 2 columns named \"line2\" (columns 7 and 11); say which columns make "
       "each line with --line1 to --line5 ({line2#1} for the first of them)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line1) + " / " + c.barcode);
    const std::string text = header + "N1,I2,S1,N2,S2,L1,L2,L3,L4,L5,L2B\n";
    book::CsvSettings settings;
    // With an empty template here all the templates are empty, and the lines are looked up as
    // columns line1 to line5. That is when the doubled line2 matters; the cases with a template
    // are not troubled by it.
    settings.templates[0] = c.line1;
    settings.data_template = c.barcode;
    std::size_t at = 0;
    book::AddressRows rows = rows_of(text, settings, at);
    const auto started = rows.start();
    if (*c.told != '\0') {
      ASSERT_FALSE(started);
      EXPECT_EQ(started.error().message, c.told);
      continue;
    }
    ASSERT_TRUE(started) << started.error().message;
    book::Lines lines;
    std::vector<std::string> problems;
    ASSERT_TRUE(rows.next(lines, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(lines[0], c.read);
    // SKU#2 is the second SKU from the left, column 5, which holds S2. The other cases that get
    // this far ask for no barcode, and the data is empty.
    EXPECT_EQ(rows.data(), std::string(c.barcode) == "SKU#2" ? "S2" : "");
  }
}

TEST(LineTemplates, LiteralTextStandsOnlyBetweenFieldsWithText) {
  // Text between two fields depends on both sides: with {1} empty, the ", " after Toronto stays
  // and the space before M5V goes, giving "Toronto, M5V". Text before a lone field goes when that
  // field is empty, but a template without any field, such as c/o, is kept as it is.
  const Filled cases[] = {
      {"{0}, {1} {2}", {"Toronto", "ON", "M5V"}, "Toronto, ON M5V"},
      {"{0}, {1} {2}", {"", "ON", "M5V"}, "ON M5V"},
      {"{0}, {1} {2}", {"Toronto", "", "M5V"}, "Toronto, M5V"},
      {"{0}, {1} {2}", {"", "", ""}, ""},
      {"Attn: {0}", {"Eva"}, "Attn: Eva"},
      {"Attn: {0}", {""}, ""},
      {"{{{0}}}", {"x"}, "{x}"},
      {"c/o", {}, "c/o"},
  };
  for (const Filled& c : cases) {
    auto line = book::parse_template(c.line);
    ASSERT_TRUE(line) << c.line << ": " << line.error().message;
    for (auto& piece : line->pieces) {
      // There is no header to look names up in, so the name in the braces serves as the index
      // itself: {1} takes the second cell. Templates in this table must therefore use numbers as
      // names, since std::stoi throws on anything else.
      if (piece.column) piece.index = static_cast<std::size_t>(std::stoi(piece.text));
    }
    EXPECT_EQ(book::fill_template(*line, c.cells), c.expected) << c.line;
  }
  EXPECT_EQ(book::parse_template("{City"),
            tagsmith::failure("a { without its } (write {{ for a brace)"));
  EXPECT_EQ(book::parse_template("City}"),
            tagsmith::failure("a } without its { (write }} for a brace)"));
}

}  // namespace

namespace {

TEST(CsvMappings, AMappingIsKeptByNameInTheStockFileBesideTheStock) {
  ScopedTempDir dir;
  write_file("stock.toml",
             "[map.shop]\n"
             "line1 = \"{First name} {Last name}\"\n"
             "line4 = \"{City}, {Zip}\"\n"
             "\n"
             "[my-labels]\n"
             "page = \"letter\"\nlabel = \"4x2in\"\nacross = 2\ndown = 5\n"
             "left = \"0.16in\"\ntop = \"0.5in\"\npitch_x = \"4.19in\"\npitch_y = \"2in\"\n"
             "\n"
             "[map.bad]\n"
             "line9 = \"{x}\"\n");
  const auto shop = tagsmith::stock::load_mapping("stock.toml", "shop");
  ASSERT_TRUE(std::holds_alternative<tagsmith::stock::Mapping>(shop));
  // Lines the mapping does not set, here 2, 3 and 5, come back as empty templates. The faulty
  // [map.bad] in the same file does not keep shop from loading.
  EXPECT_EQ(
      std::get<tagsmith::stock::Mapping>(shop).lines,
      (tagsmith::stock::LineTemplates{"{First name} {Last name}", "", "", "{City}, {Zip}", ""}));
  const auto bad = tagsmith::stock::load_mapping("stock.toml", "bad");
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(
      std::get<std::string>(bad),
      "stock.toml:16: [map.bad], key line9: unknown key (line1 to line8 are the lines, barcode the "
      "barcode)");
  const auto none = tagsmith::stock::load_mapping("stock.toml", "nope");
  ASSERT_TRUE(std::holds_alternative<std::string>(none));
  EXPECT_NE(std::get<std::string>(none).find("stock.toml has no mapping [map.nope]"),
            std::string::npos);
  // The stock in the same file is read as ever.
  const auto stock = tagsmith::stock::load_stock_file("stock.toml", true);
  ASSERT_FALSE(stock.error) << stock.error->message();
  // Of the three tables just [my-labels] counts as stock; the two mappings are passed over, the
  // faulty one without an error.
  ASSERT_EQ(stock.stock.size(), 1u);
  EXPECT_EQ(stock.stock[0].name, "my-labels");
}

}  // namespace
