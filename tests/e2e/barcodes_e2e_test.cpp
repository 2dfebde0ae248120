// Barcodes from a CSV file's columns through the real companion: every
// symbology read back from a picture of the PDF byte for byte (zbarimg,
// dmtxread, zxing-cpp for PDF417), the data never changed on its way, and
// what a symbology cannot carry as written refused by row.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::BarcodeReader;
using testing_support::TempDir;

testing_support::CommandResult tagsmith(const TempDir& dir, std::vector<std::string> args) {
  testing_support::Command command;
  command.program = TAGSMITH_PATH;
  command.args = std::move(args);
  command.cwd = dir.path();
  return testing_support::run_command(command);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A CSV field, quoted.
std::string quoted(const std::string& field) {
  std::string out = "\"";
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// One customer a value, the value in the column "code".
std::string orders(const std::vector<std::string>& codes) {
  std::string csv = "Name,Street,City,code\r\n";
  int n = 0;
  for (const std::string& code : codes) {
    csv += "Customer " + std::to_string(++n) + ",1 Lake Rd,Springfield," + quoted(code) + "\r\n";
  }
  return csv;
}

const std::vector<std::string> kLines = {"--line1",  "{Name}",  "--line2",
                                         "{Street}", "--line3", "{City}"};

std::vector<std::string> shipping(const std::string& symbology) {
  std::vector<std::string> args = {"preview",  "--csv",    "orders.csv", "--stock", "roll-4x6in",
                                   "--layout", "shipping", "--barcode",  "{code}",  "--symbology",
                                   symbology,  "-o",       "out.pdf"};
  args.insert(args.end(), kLines.begin(), kLines.end());
  return args;
}

// Unicode as typed, composed and not: Ü as U and a combining diaeresis
// must come back as those two characters.
const std::string kDecomposed =
    "U\xcc\x88n\xc3\xaf"
    "c\xc3\xb8"
    "d\xc3\xa9";
const std::string kRingA = "\xc3\x85";                                 // Å, composed
const std::string kRingADecomposed = "A\xcc\x8a";                      // A + ring
const std::string kJapanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // 日本語

struct ReadBack {
  const char* symbology;
  BarcodeReader reader;
  std::vector<std::pair<std::string, std::string>> values;  // given, read back
};

TEST(BarcodesE2E, EveryAcceptedValueIsReadBackByteForByte) {
  // dmtxread gives the ECI designator as the byte of its number (26 for
  // UTF-8) before the data: the mark that a reader is to take UTF-8.
  const std::string eci = "\x1a";
  const ReadBack cases[] = {
      {"code128",
       BarcodeReader::zbar,
       {{"ORD-4711", "ORD-4711"},
        {" !\"#$%&'()*+,-./09:;<=>?@", " !\"#$%&'()*+,-./09:;<=>?@"},
        {"AZ[\\]^_`az{|}~", "AZ[\\]^_`az{|}~"},
        {"#1003", "#1003"}}},
      {"code39", BarcodeReader::zbar, {{"ABC-123 $/+%.", "ABC-123 $/+%."}}},
      // The check digit is the library's: given, or added.
      {"ean13",
       BarcodeReader::zbar,
       {{"4006381333931", "4006381333931"}, {"590123412345", "5901234123457"}}},
      {"upca",
       BarcodeReader::zbar,
       {{"03600029145", "0036000291452"}, {"036000291452", "0036000291452"}}},
      {"gs1-128",
       BarcodeReader::zbar,
       {{"[01]09501101530003[17]250101",
         "0109501101530003172501"
         "01"},
        {"(01)09501101530003", "0109501101530003"}}},
      {"qr",
       BarcodeReader::zbar,
       {{"ORD-4711", "ORD-4711"},
        {kDecomposed, kDecomposed},
        {kRingA, kRingA},
        {kRingADecomposed, kRingADecomposed},
        {kJapanese, kJapanese}}},
      {"datamatrix",
       BarcodeReader::dmtx,
       {{"ORD-4711", "ORD-4711"},
        {kDecomposed, eci + kDecomposed},
        {kRingA, eci + kRingA},
        {kRingADecomposed, eci + kRingADecomposed},
        {kJapanese, eci + kJapanese}}},
      {"pdf417",
       BarcodeReader::zxing,
       {{"ORD-4711", "ORD-4711"},
        {kDecomposed, kDecomposed},
        {kRingA, kRingA},
        {kRingADecomposed, kRingADecomposed},
        {kJapanese, kJapanese}}},
  };
  for (const ReadBack& c : cases) {
    SCOPED_TRACE(c.symbology);
    TempDir dir;
    dir.write("header.dta", "ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\n\n\n");
    std::vector<std::string> given;
    for (const auto& v : c.values) given.push_back(v.first);
    dir.write("orders.csv", orders(given));
    const auto r = tagsmith(dir, shipping(c.symbology));
    ASSERT_EQ(r.status.code, 0) << r.err;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(
          testing_support::barcode_on_page(dir.file("out.pdf"), static_cast<int>(i) + 1, c.reader),
          c.values[i].second)
          << "given " << c.values[i].first;
    }
  }
}

TEST(BarcodesE2E, WhatASymbologyCannotCarryAsWrittenIsRefusedByRowNamingTheCharacter) {
  const struct {
    const char* symbology;
    std::vector<std::string> codes;
    std::vector<std::string> told;  // one for each row, from row 2
  } cases[] = {
      {"code128",
       {kDecomposed, kRingA, "A\tB", "fine", ""},
       {"row 2: Code 128 cannot encode \"" + kDecomposed +
            "\": it carries printable ASCII only, as a scanner gives it back, and \"\xcc\x88\" "
            "(U+0308) is not",
        "row 3: Code 128 cannot encode \"" + kRingA +
            "\": it carries printable ASCII only, as a "
            "scanner gives it back, and \"" +
            kRingA + "\" (U+00C5) is not",
        "row 4: Code 128 cannot encode \"A\\x09B\": it carries printable ASCII only, as a scanner "
        "gives it back, and U+0009 is not",
        "row 6: the barcode is empty (--barcode '{code}')"}},
      {"code39",
       {"abc"},
       {"row 2: Code 39 cannot encode \"abc\": it carries digits, capital letters, "
        "space and - . $ / + % only, and \"a\" (U+0061) is not"}},
      {"ean13",
       {"4006381333932", "12345"},
       {"row 2: EAN-13 cannot encode \"4006381333932\": ",
        "row 3: EAN-13 cannot encode \"12345\": it takes 12 "
        "digits, or 13 with the check digit"}},
      {"upca", {"036000291453"}, {"row 2: UPC-A cannot encode \"036000291453\": "}},
      {"gs1-128",
       {"[01]123", "0109501101530003"},
       {"row 2: GS1-128 cannot encode \"[01]123\": ",
        "row 3: GS1-128 cannot encode \"0109501101530003\": "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbology);
    TempDir dir;
    dir.write("orders.csv", orders(c.codes));
    const auto r = tagsmith(dir, shipping(c.symbology));
    EXPECT_EQ(r.status.code, 1);
    for (const std::string& told : c.told) {
      EXPECT_TRUE(has(r.err, "tagsmith: orders.csv: " + told)) << told << "\n" << r.err;
    }
    EXPECT_TRUE(has(r.err, "tagsmith: nothing was printed or written")) << r.err;
    EXPECT_FALSE(dir.exists("out.pdf"));
  }
}

}  // namespace
