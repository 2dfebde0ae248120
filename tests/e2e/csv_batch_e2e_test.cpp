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
Outcome tagsmith(const TempDir& dir, const std::vector<std::string>& args,
                 const std::string& input = {}, const std::string& fd4_file = {},
                 const std::string& lsan_options = {}) {
  testing_support::Command command;
  command.program = TAGSMITH_PATH;
  command.args = args;
  command.cwd = dir.path();
  command.stdin_path = input;
  if (!fd4_file.empty()) command.fd4_path = fd4_file;
  if (!lsan_options.empty()) command.env.push_back("LSAN_OPTIONS=" + lsan_options);
  const testing_support::CommandResult done =
      testing_support::run_command(command, std::chrono::minutes(5));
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
  const Outcome r = tagsmith(dir, args, {}, {}, lsan_options_with_cairo(dir));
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
  const Outcome r = tagsmith(dir, {"preview", "--csv", "orders.csv", "--map", "shop", "--stock",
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
      tagsmith(dir,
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

TEST(CsvBatchE2E, PrinterBytesStayCodePage437RefusingOrTransliterating) {
  TempDir dir;
  dir.write("n.csv",
            "line1;line2;line3;line4;line5\nS\xC3\xB8ren;Stra\xC3\x9F"
            "e 1;;;\n");
  const Outcome refused = tagsmith(dir, {"print", "--csv", "n.csv"}, {}, dir.file("printer.prn"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(has(refused.err,
                  "row 2, column 1 (line1): the field holds the character LATIN SMALL "
                  "LETTER O WITH STROKE (\xC3\xB8), U+00F8, which code page 437 has "
                  "not got"))
      << refused.err;
  EXPECT_EQ(dir.read("printer.prn"), "");
  const Outcome plain =
      tagsmith(dir, {"print", "--csv", "n.csv", "--transliterate"}, {}, dir.file("printer.prn"));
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
  const Outcome r = tagsmith(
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
      tagsmith(dir, with_lines({"preview", "--csv", "many.csv", "--stock", "letter-2x5", "--layout",
                                "address", "-o", "many.pdf"}));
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
