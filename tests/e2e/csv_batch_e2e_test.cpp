// Batches from the CSV files shops really have, through the real companion:
// names in every script read back from the PDF (pdftotext), code page 437
// where bytes go to a printer, 100,000 rows in bounded memory (the child's
// own peak, from wait4), and progress on a terminal only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screens.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::TempDir;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  long peak_kb = 0;  // the child's largest resident set
};

// tagsmith in `dir` (also HOME), standard input from `input` (or nothing),
// descriptor 4 on `fd4_file` when named; standard error a pipe, never a
// terminal.
Outcome run_tagsmith(const TempDir& dir, const std::vector<std::string>& args,
                     const std::string& input = {}, const std::string& fd4_file = {},
                     const std::string& lsan_options = {}) {
  testing_support::CompanionRun run{.stdin_path = input, .timeout = std::chrono::minutes(5)};
  if (!fd4_file.empty()) run.fd4_path = fd4_file;
  if (!lsan_options.empty()) run.env.push_back("LSAN_OPTIONS=" + lsan_options);
  const testing_support::CommandResult done = testing_support::tagsmith(dir, args, run);
  const int status = done.status.exited ? done.status.code : 128 + done.status.signal;
  return {status, done.out, done.err, done.peak_kb};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The lines of text after the one that is `heading`, blanks trimmed and
// empty lines left out.
std::vector<std::string> lines_after(const std::string& text, const std::string& heading) {
  std::vector<std::string> lines;
  bool after = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    line.erase(0, line.find_first_not_of(" \f"));
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (after) lines.push_back(line);
    if (line == heading) after = true;
  }
  return lines;
}

// cairo 1.16 loses one buffer of each PDF that embeds a CFF font (Noto
// CJK), in its own subsetting: the leak checker is told so for this run
// alone, the project's suppressions kept.
std::string lsan_options_with_cairo(const TempDir& dir) {
  std::string suppressions = "leak:libcairo.so\n";
  const char* options = std::getenv("LSAN_OPTIONS");
  std::string rest = options != nullptr ? options : "";
  const std::size_t at = rest.find("suppressions=");
  if (at != std::string::npos) {
    const std::size_t end = rest.find(':', at);
    const std::string file = rest.substr(at + 13, end == std::string::npos ? end : end - at - 13);
    suppressions += testing_support::command_output("cat '" + file + "'");
    rest.erase(at, end == std::string::npos ? end : end - at + 1);
  }
  dir.write(".lsan.supp", suppressions);
  return "suppressions=" + dir.file(".lsan.supp") + (rest.empty() ? "" : ":" + rest);
}

struct Name {
  const char* script;
  std::string typed;  // as the CSV holds it
  std::string shown;  // as the PDF's text must give it back
};

// Latin-1, Latin Extended, decomposed, Greek and Cyrillic, and CJK where a
// font has it.
std::vector<Name> names_in_every_script() {
  std::vector<Name> names = {
      {"Latin-1", "S\xC3\xB8ren \xC3\x98rsted", "S\xC3\xB8ren \xC3\x98rsted"},
      {"Latin Extended", "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87",
       "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"},
      {"decomposed", "Mu\xCC\x88ller", "M\xC3\xBCller"},
      {"Greek", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
       "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"},
      {"Cyrillic", "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80", "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80"},
  };
  // CJK shows where a font has it; the other scripts need no more than
  // DejaVu Sans and DejaVu Sans Mono.
  if (!testing_support::command_output("fc-list :lang=ja family").empty()) {
    names.push_back(
        {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD", "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD"});
  }
  return names;
}

// The names on the layout's sheet, read back from its PDF.
void names_read_back(const std::vector<std::string>& layout) {
  const std::vector<Name> names = names_in_every_script();
  TempDir dir;
  std::string csv = "line1,line2,line3,line4,line5\n";
  for (const Name& n : names) csv += n.typed + ",2 Rue Haute,,,\n";
  dir.write("names.csv", csv);
  std::vector<std::string> args = {"preview",    "--csv", "names.csv", "--stock",
                                   "letter-2x5", "-o",    "names.pdf"};
  args.insert(args.end(), layout.begin(), layout.end());
  const Outcome r = run_tagsmith(dir, args, {}, {}, lsan_options_with_cairo(dir));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text =
      testing_support::command_output("pdftotext '" + dir.file("names.pdf") + "' -");
  for (const Name& n : names) EXPECT_TRUE(has(text, n.shown)) << n.script << "\n" << text;
  EXPECT_FALSE(has(text, "?")) << text;
}

TEST(CsvBatchE2E, NamesInEveryScriptAreDrawnAsTypedOnTheSheet) { names_read_back({}); }

TEST(CsvBatchE2E, NamesInEveryScriptAreDrawnAsTypedOnAnAddressLayoutSheet) {
  names_read_back({"--layout", "address"});
}

TEST(CsvBatchE2E, TwoShopsExportsGoOnSheetsThroughAMappingKeptByName) {
  TempDir dir;
  std::filesystem::create_directories(dir.file(".config/tagsmith"));
  dir.write(".config/tagsmith/stock.toml",
            "[map.shop]\n"
            "line1 = \"{Shipping Name}\"\n"
            "line2 = \"{Shipping Company}\"\n"
            "line3 = \"{Shipping Address1} {Shipping Address2}\"\n"
            "line4 = \"{Shipping City}, {Shipping Province} {Shipping Zip}\"\n"
            "line5 = \"{Shipping Country}\"\n");
  dir.write("orders.csv",
            "Name,Email,Shipping Name,Shipping Company,Shipping Address1,Shipping Address2,"
            "Shipping City,Shipping Zip,Shipping Province,Shipping Country,Total\r\n"
            "#1001,a@x.org,Anna Berg,,12 Lake Rd,,Toronto,M5V 1A1,ON,Canada,10.00\r\n");
  const Outcome r = run_tagsmith(dir, {"preview", "--csv", "orders.csv", "--map", "shop", "--stock",
                                       "letter-2x5", "-o", "orders.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text =
      testing_support::command_output("pdftotext -layout '" + dir.file("orders.pdf") + "' -");
  // No company: the lines below it move up.
  const std::vector<std::string> address = {"Anna Berg", "12 Lake Rd", "Toronto, ON M5V 1A1",
                                            "Canada"};
  EXPECT_EQ(lines_after(text, "TO:"), address) << text;

  // The other shop: semicolons, UTF-16 as Excel saves "Unicode text", from
  // standard input, CR line ends, columns in its own order.
  std::string utf16 = "\xFF\xFE";
  const std::string rows =
      "Billing Last Name;Billing First Name;Billing City;Billing Address 1;Billing Country\r"
      "Berg;Bo;Oslo;2 Elm St;Norway\r";
  for (char c : rows) utf16 += std::string{c, '\0'};
  dir.write("woo.csv", utf16);
  const Outcome woo =
      run_tagsmith(dir,
                   {"preview", "--csv", "-", "--stock", "letter-2x5", "-o", "woo.pdf", "--line1",
                    "{Billing First Name} {Billing Last Name}", "--line2", "{Billing Address 1}",
                    "--line3", "{Billing City}", "--line4", "{Billing Country}"},
                   dir.file("woo.csv"));
  ASSERT_EQ(woo.status, 0) << woo.err;
  const std::string woo_text =
      testing_support::command_output("pdftotext -layout '" + dir.file("woo.pdf") + "' -");
  const std::vector<std::string> woo_address = {"Bo Berg", "2 Elm St", "Oslo", "Norway"};
  EXPECT_EQ(lines_after(woo_text, "TO:"), woo_address) << woo_text;
}

// Billing and shipping blocks under the same names: {Name} is refused as
// ambiguous, naming both columns; {Name#2} is the second, the parcel's.
TEST(CsvBatchE2E, TwoColumnsOfOneNameAreRefusedUntilOneIsNamedByItsNumber) {
  TempDir dir;
  dir.write("orders.csv",
            "Order,Name,Address,City,name,Address,City\r\n"
            "1001,Bill Payer,1 Billing St,Billtown,Parcel Taker,99 Elm Rd,Shiptown\r\n");
  const std::vector<std::string> plain = {"--line1",   "{Name}",  "--line2",
                                          "{Address}", "--line3", "{City}"};
  const std::vector<std::string> second = {"--line1",     "{Name#2}", "--line2",
                                           "{Address#2}", "--line3",  "{City#2}"};
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& lines) {
    args.insert(args.end(), lines.begin(), lines.end());
    return args;
  };
  const std::string ambiguous =
      "--line1 '{Name}': the file has 2 columns named \"Name\" (columns 2 and 5), "
      "which is ambiguous: write {Name#1} or {Name#2} for one of them\n";
  const Outcome refused_import = run_tagsmith(dir, with({"import", "orders.csv"}, plain));
  EXPECT_EQ(refused_import.status, 1);
  const std::string not_imported =
      "tagsmith: orders.csv: nothing imported; add.dta is unchanged.\n  ";
  EXPECT_TRUE(has(refused_import.err, not_imported + ambiguous)) << refused_import.err;
  EXPECT_FALSE(dir.exists("add.dta"));
  const Outcome refused_sheet = run_tagsmith(
      dir, with({"preview", "--csv", "orders.csv", "--stock", "letter-2x5", "-o", "a.pdf"}, plain));
  EXPECT_NE(refused_sheet.status, 0);
  EXPECT_TRUE(has(refused_sheet.err, "tagsmith: orders.csv: " + ambiguous)) << refused_sheet.err;
  EXPECT_FALSE(dir.exists("a.pdf"));

  const Outcome too_far =
      run_tagsmith(dir, with({"import", "orders.csv"}, {"--line1", "{Name} {City#3}"}));
  EXPECT_EQ(too_far.status, 1);
  EXPECT_TRUE(
      has(too_far.err,
          not_imported + "--line1 '{Name} {City#3}': the file has 2 columns named \"Name\" "))
      << too_far.err;
  const Outcome third = run_tagsmith(dir, with({"import", "orders.csv"}, {"--line1", "{City#3}"}));
  EXPECT_EQ(third.status, 1);
  EXPECT_TRUE(has(third.err, not_imported +
                                 "--line1 '{City#3}': the file has only 2 columns named \"City\" "
                                 "(columns 4 and 7), no City#3\n"))
      << third.err;

  const Outcome imported = run_tagsmith(dir, with({"import", "orders.csv"}, second));
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(dir.read("add.dta"), "Parcel Taker\r\n99 Elm Rd\r\nShiptown\r\n\r\n\r\n");
  const Outcome sheet = run_tagsmith(
      dir, with({"preview", "--csv", "orders.csv", "--stock", "letter-2x5", "-o", "b.pdf"},
                {"--line1", "{Name#1}", "--line2", "{Address#1}", "--line3", "{City#1}"}));
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  const std::string text =
      testing_support::command_output("pdftotext -layout '" + dir.file("b.pdf") + "' -");
  const std::vector<std::string> billing = {"Bill Payer", "1 Billing St", "Billtown"};
  EXPECT_EQ(lines_after(text, "TO:"), billing) << text;
}

// A header of 100,000 columns: the refusal names a few and the count, in
// one short line, not every name.
TEST(CsvBatchE2E, AHundredThousandColumnsAreToldByAFewNamesAndTheCount) {
  TempDir dir;
  std::string header = std::string(60, 'L') + "\xC3\xA9";  // a long first name, cut
  for (int i = 2; i <= 100000; ++i) header += ",c" + std::to_string(i);
  dir.write("wide.csv", header + "\n");
  const std::string listed = std::string(40, 'L') +
                             "..., c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12 and 99988 more "
                             "(100000 columns in all)";
  for (const auto& args : {std::vector<std::string>{"import", "wide.csv", "--line1", "{Name}"},
                           std::vector<std::string>{"import", "wide.csv"}}) {
    const Outcome r = run_tagsmith(dir, args);
    EXPECT_EQ(r.status, 1) << r.err.substr(0, 400);
    EXPECT_TRUE(has(r.err, listed)) << r.err.substr(0, 400);
    EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 400);
  }
  EXPECT_FALSE(dir.exists("add.dta"));
}

// A character no installed font has is drawn as an empty box: the run says
// which, and where each first stands. Whether a font has 📦 is fontconfig's
// to say (fc-list); the private-use characters no font has.
TEST(CsvBatchE2E, CharactersNoFontHasAreNamed) {
  TempDir dir;
  dir.write("header.dta", "ACME\n\n\n\n\n");
  dir.write("e.csv",
            "line1,line2,line3,line4,line5\n"
            "Box \xF0\x9F\x93\xA6 and \xF3\xBF\xBF\xBD,Caf\xC3\xA9,,,\n"
            "X \xF4\x8F\xBF\xBD,\xF0\x9F\x93\xA6 \xF3\xBF\xBF\xBD,,,\n");
  const bool package_drawn =
      !testing_support::command_output("fc-list ':charset=1f4e6' family").empty();
  std::string told =
      "tagsmith: warning: no installed font has these characters, drawn as empty "
      "boxes: ";
  if (!package_drawn) told += "U+1F4E6 PACKAGE, first in row 2, column 1 (line1); ";
  told +=
      "U+FFFFD, first in row 2, column 1 (line1); U+10FFFD, first in row 3, column 1 "
      "(line1) (a font that has them draws them: fonts-noto-color-emoji for emoji)\n";
  for (const char* layout : {"framed", "address"}) {
    SCOPED_TRACE(layout);
    const Outcome r = run_tagsmith(dir, {"preview", "--csv", "e.csv", "--stock", "letter-2x5",
                                         "--layout", layout, "-o", "e.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, told);
    EXPECT_FALSE(has(r.err, "U+00E9")) << r.err;  // é is DejaVu's own
  }
  // All drawn: nothing said.
  dir.write("fine.csv", "line1,line2,line3,line4,line5\nCaf\xC3\xA9 \xCE\xA9,,,,\n");
  const Outcome fine =
      run_tagsmith(dir, {"preview", "--csv", "fine.csv", "--stock", "letter-2x5", "-o", "f.pdf"});
  ASSERT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.err, "");
}

// Code page 437 has the no-break space, as its last byte.
TEST(CsvBatchE2E, TheNoBreakSpaceIsByte0xFFAndComesBackFromAnExport) {
  TempDir dir;
  dir.write("in.csv",
            "line1,line2,line3,line4,line5\nACME\xC2\xA0"
            "CORP,,,,\n");
  const Outcome imported = run_tagsmith(dir, {"import", "in.csv"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(dir.read("add.dta"),
            "ACME\xFF"
            "CORP\r\n\r\n\r\n\r\n\r\n");
  const Outcome exported = run_tagsmith(dir, {"export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "line1,line2,line3,line4,line5\r\nACME\xC2\xA0"
            "CORP,,,,\r\n");
  const Outcome printed = run_tagsmith(dir, {"print", "1"}, {}, dir.file("printer.prn"));
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(dir.read("printer.prn")
                .find("ACME\xFF"
                      "CORP"),
            std::string::npos);
}

TEST(CsvBatchE2E, PrinterBytesStayCodePage437RefusingOrTransliterating) {
  TempDir dir;
  dir.write("n.csv",
            "line1;line2;line3;line4;line5\nS\xC3\xB8ren;Stra\xC3\x9F"
            "e 1;;;\n");
  const Outcome refused =
      run_tagsmith(dir, {"print", "--csv", "n.csv"}, {}, dir.file("printer.prn"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(has(refused.err,
                  "row 2, column 1 (line1): the field holds the character LATIN SMALL "
                  "LETTER O WITH STROKE (\xC3\xB8), U+00F8, which code page 437 has "
                  "not got"))
      << refused.err;
  EXPECT_EQ(dir.read("printer.prn"), "");
  const Outcome plain = run_tagsmith(dir, {"print", "--csv", "n.csv", "--transliterate"}, {},
                                     dir.file("printer.prn"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string bytes = dir.read("printer.prn");
  EXPECT_TRUE(has(bytes, "\x1BW\x01Soren\x1BW")) << "double-width line 1";
  EXPECT_TRUE(has(bytes,
                  "Stra\xE1"
                  "e 1"))
      << "ß is code page 437's 0xE1";
  EXPECT_TRUE(
      has(plain.err, "transliterated row 2, column 1 (line1): S\xC3\xB8ren \xE2\x86\x92 Soren"))
      << plain.err;
}

std::string rows_csv(int n) {
  std::string csv = "Order,First Name,Last Name,Address1,City,Zip\n";
  for (int i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    csv += k;
    csv += ",Anna,Berg " + k;
    csv += "," + k;
    csv += " Lake Rd,Toronto,M5V 1A1\n";
  }
  return csv;
}

const std::vector<std::string> kRowsLines = {
    "--line1", "{First Name} {Last Name}", "--line2", "{Address1}", "--line3", "{City} {Zip}"};

std::vector<std::string> with_lines(std::vector<std::string> args) {
  args.insert(args.end(), kRowsLines.begin(), kRowsLines.end());
  return args;
}

#ifdef TAGSMITH_SANITIZED
constexpr int kManyRows = 5000;  // the sanitizers' shadow memory makes no figure to hold to
#else
constexpr int kManyRows = 100000;
#endif

TEST(CsvBatchE2E, AHundredThousandRowsOnLetterSheetsInBoundedMemory) {
  TempDir dir;
  dir.write("many.csv", rows_csv(kManyRows));
  const auto start = std::chrono::steady_clock::now();
  const Outcome r = run_tagsmith(
      dir, with_lines({"preview", "--csv", "many.csv", "--stock", "letter-2x5", "-o", "many.pdf"}));
  [[maybe_unused]] const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string info =
      testing_support::command_output("pdfinfo '" + dir.file("many.pdf") + "'");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stol(info.substr(pages + 6)), kManyRows / 10) << info;
#ifndef TAGSMITH_SANITIZED
  EXPECT_LT(r.peak_kb, 64 * 1024) << "peak resident memory in KB, " << seconds << " s";
#endif
  // Standard error is no terminal: warnings only, no progress.
  EXPECT_FALSE(has(r.err, "\r")) << r.err;
  EXPECT_FALSE(has(r.err, "labels")) << r.err;
}

#ifdef TAGSMITH_SANITIZED
constexpr int kLayoutRows = 33000;  // past what a 16-bit index holds, at the sanitizers' pace
#else
constexpr int kLayoutRows = 100000;
#endif

TEST(CsvBatchE2E, TheAddressLayoutStreamsEveryRowInBoundedMemory) {
  TempDir dir;
  dir.write("many.csv", rows_csv(kLayoutRows));
  const Outcome r =
      run_tagsmith(dir, with_lines({"preview", "--csv", "many.csv", "--stock", "letter-2x5",
                                    "--layout", "address", "-o", "many.pdf"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string info =
      testing_support::command_output("pdfinfo '" + dir.file("many.pdf") + "'");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  const int last = kLayoutRows / 10;
  EXPECT_EQ(std::stol(info.substr(pages + 6)), last) << info;
#ifndef TAGSMITH_SANITIZED
  EXPECT_LT(r.peak_kb, 64 * 1024) << "peak resident memory in KB";
#endif
  // Row 32,769 (the 32,768th address) is on page 3,277, cell 8; the last
  // row is the last cell of the last page.
  const auto page_text = [&dir](int page) {
    const std::string n = std::to_string(page);
    return testing_support::command_output("pdftotext -f " + n + " -l " + n + " '" +
                                           dir.file("many.pdf") + "' -");
  };
  const std::string past = page_text(3277);
  EXPECT_TRUE(has(past, "Anna Berg 32768") && has(past, "32768 Lake Rd")) << past;
  const std::string tail = page_text(last);
  const std::string k = std::to_string(kLayoutRows);
  EXPECT_TRUE(has(tail, "Anna Berg " + k) && has(tail, k + " Lake Rd")) << tail;
}

// Enough rows for a run well past the second before progress shows.
#ifdef TAGSMITH_SANITIZED
constexpr int kProgressRows = 8000;
#else
constexpr int kProgressRows = 40000;
#endif

TEST(CsvBatchE2E, ProgressIsShownOnATerminalAndNotWithQuiet) {
  TempDir dir;
  dir.write("many.csv", rows_csv(kProgressRows));
  for (const bool quiet : {false, true}) {
    testing_support::SessionOptions options =
        testing_support::in_folder(dir, {.program = TAGSMITH_PATH});
    options.args =
        with_lines({"preview", "--csv", "many.csv", "--stock", "letter-2x5", "-o", "many.pdf"});
    if (quiet) options.args.emplace_back("--quiet");
    testing_support::PtySession session(options);
    const auto status = session.wait_exit(std::chrono::seconds(100));
    ASSERT_TRUE(status) << session.transcript();
    const std::string& seen = session.transcript();
    EXPECT_EQ(has(seen, " labels, ") && has(seen, " pages written"), !quiet) << seen;
  }
}

}  // namespace
