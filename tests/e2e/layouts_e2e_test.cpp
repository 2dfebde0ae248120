// Labels drawn from their text through the real companion: each layout on
// its typical stock, where the words land and how large (pdftotext -bbox),
// and barcodes read back from a picture of the PDF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::PdfWord;
using testing_support::TempDir;

constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";
constexpr double kIn = 72;

testing_support::CommandResult run_tagsmith(const TempDir& dir, std::vector<std::string> args) {
  return testing_support::tagsmith(dir, std::move(args),
                                   {.env = {std::string("TAGSMITH_TEMPLATES=") + kInstalled}});
}

// A cell of a grid, in points from the page's top left.
struct Grid {
  double x0, y0, dx, dy, w, h;
  int across;
  bool holds(int cell, const PdfWord& word) const {
    const int column = cell % across, row = cell / across;
    const double x = x0 + column * dx, y = y0 + row * dy;
    return word.x0 >= x - 0.01 && word.x1 <= x + w + 0.01 && word.y0 >= y - 0.01 &&
           word.y1 <= y + h + 0.01;
  }
};

// Avery 5160 by the database's own figures: 2 5/8 x 1 in, 3 x 10, from
// (0.15625 in, 0.5 in), pitches 2.78125 in and 1 in.
constexpr Grid kAvery5160{0.15625 * kIn, 0.5 * kIn, 2.78125 * kIn, 1 * kIn, 2.625 * kIn,
                          1 * kIn,       3};
// Avery L7160 (7160) by the database's figures, in points: 181.4 x 108,
// 3 x 7, from (21.2, 43.9), pitches 187.2 and 108.
constexpr Grid kAveryL7160{21.2, 43.9, 187.2, 108, 181.4, 108, 3};

// Customers CUSTnn, each on a street of its own.
std::string customers(int rows) {
  std::string csv = "line1,line2,line3,line4,line5\r\n";
  for (int n = 1; n <= rows; ++n) {
    char row[160];
    std::snprintf(row, sizeof row, "CUST%02d SMITH,%d OAK AVE,RIVERTON WY 82501,,\r\n", n, n);
    csv += row;
  }
  return csv;
}

// The one font size of the words given, or -1 if they differ.
double one_size(const std::vector<const PdfWord*>& words) {
  std::set<long> sizes;
  for (const PdfWord* w : words) sizes.insert(std::lround(w->font_size() * 10));
  return sizes.size() == 1 ? static_cast<double>(*sizes.begin()) / 10 : -1;
}

class LayoutsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("header.dta", "ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\n\n\n");
    dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON WY 82501\r\nORD-4711\r\n\r\n");
  }
  std::vector<PdfWord> page(int n = 0) const {
    return testing_support::pdf_words(dir.file("out.pdf")).at(static_cast<std::size_t>(n));
  }
  TempDir dir;
};

TEST_F(LayoutsE2E, ThirtyCustomersFillAnAvery5160SheetInOneSize) {
  dir.write("customers.csv", customers(30));
  const auto r = run_tagsmith(dir, {"preview", "--csv", "customers.csv", "--stock", "Avery 5160",
                                    "--layout", "address", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(testing_support::pdf_page_sizes(dir.file("out.pdf")),
            std::vector<std::string>{"612x792"});
  const auto words = page();
  std::vector<const PdfWord*> all;
  for (int n = 1; n <= 30; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CUST%02d", n);
    const PdfWord* w = testing_support::find_pdf_word(words, name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(kAvery5160.holds(n - 1, *w)) << name << " at " << w->x0 << "," << w->y0;
    const PdfWord* town = nullptr;
    for (const PdfWord& t : words) {
      if (t.text == "RIVERTON" && kAvery5160.holds(n - 1, t)) town = &t;
    }
    ASSERT_NE(town, nullptr) << "cell " << n;
    all.push_back(w);
    all.push_back(town);
  }
  const double size = one_size(all);
  EXPECT_GE(size, 6.0);
  // Three lines of 1 in labels: as large as the width of the longest line
  // lets it be, far larger than the framed label's 32%.
  EXPECT_GE(size, 10.0);
}

TEST_F(LayoutsE2E, AnA4SheetOf21FromTheDatabaseTakesItsOwnFigures) {
  dir.write("customers.csv", customers(21));
  const auto r = run_tagsmith(dir, {"preview", "--csv", "customers.csv", "--stock", "avery-l7160",
                                    "--layout", "address", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(testing_support::pdf_page_sizes(dir.file("out.pdf")),
            std::vector<std::string>{"595.276x841.89"});
  const auto words = page();
  for (int n = 1; n <= 21; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CUST%02d", n);
    const PdfWord* w = testing_support::find_pdf_word(words, name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(kAveryL7160.holds(n - 1, *w)) << name << " at " << w->x0 << "," << w->y0;
  }
}

TEST_F(LayoutsE2E, AddressLinesBelowSixPointsAreRefusedNamingTheSize) {
  // Avery L4730: 17.8 x 10 mm mini labels.
  dir.write("customers.csv", customers(2));
  const auto r = run_tagsmith(dir, {"preview", "--csv", "customers.csv", "--stock", "Avery L4730",
                                    "--layout", "address", "-o", "out.pdf"});
  EXPECT_EQ(r.status.code, 2);
  EXPECT_NE(r.err.find("tagsmith: on stock avery-l4730 the address lines would be "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(" pt, below the 6.0 pt that reads; choose larger labels"), std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.exists("out.pdf"));
}

TEST_F(LayoutsE2E, AShippingLabelHasTheSenderSmallAboveTheRecipientLargeAndItsBarcode) {
  dir.write("orders.csv",
            "line1,line2,line3,line4,line5,order\r\n"
            "JOHN SMITH,45 OAK AVE,RIVERTON WY 82501,,,ORD-10001\r\n");
  const auto r = run_tagsmith(dir, {"preview", "--csv", "orders.csv", "--stock", "roll-4x6in",
                                    "--layout", "shipping", "--barcode", "order", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(testing_support::pdf_page_sizes(dir.file("out.pdf")),
            std::vector<std::string>{"288x432"});
  const auto words = page();
  const PdfWord* sender = testing_support::find_pdf_word(words, "ACME");
  const PdfWord* town = testing_support::find_pdf_word(words, "SPRINGFIELD");
  const PdfWord* name = testing_support::find_pdf_word(words, "SMITH");
  const PdfWord* street = testing_support::find_pdf_word(words, "OAK");
  ASSERT_TRUE(sender && town && name && street);
  // The sender at the top left, small.
  EXPECT_LT(sender->x0, 0.25 * kIn);
  EXPECT_LT(sender->y0, 0.25 * kIn);
  EXPECT_LE(sender->font_size(), 9.05);
  EXPECT_GE(sender->font_size(), 6.0);
  // The recipient below it, 14 pt at least.
  EXPECT_GT(name->y0, town->y1);
  EXPECT_GE(name->font_size(), 14.0);
  EXPECT_NEAR(street->font_size(), name->font_size(), 0.05);
  // The order number printed under its barcode, which a scanner reads.
  const PdfWord* order = testing_support::find_pdf_word(words, "ORD-10001");
  ASSERT_NE(order, nullptr);
  EXPECT_GT(order->y0, street->y1);
  EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), false),
            std::vector<std::string>{"ORD-10001"});
}

TEST_F(LayoutsE2E, TheReturnSheetHasTheFromHeaderInEveryCell) {
  const auto r = run_tagsmith(
      dir, {"preview", "--layout", "return", "--stock", "avery-5160", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  std::vector<const PdfWord*> all;
  for (int cell = 0; cell < 30; ++cell) {
    int found = 0;
    for (const PdfWord& w : words) {
      if ((w.text == "ACME" || w.text == "FORGE" || w.text == "62701") &&
          kAvery5160.holds(cell, w)) {
        ++found;
        all.push_back(&w);
      }
    }
    EXPECT_EQ(found, 3) << "cell " << cell + 1;
  }
  EXPECT_GE(one_size(all), 6.0);
  // Nothing of the address book's.
  EXPECT_EQ(testing_support::find_pdf_word(words, "SMITH"), nullptr);
}

TEST_F(LayoutsE2E, EachSymbologyIsReadBackFromAPictureOfThePdf) {
  const struct {
    const char* symbology;
    bool data_matrix;
  } cases[] = {{"code128", false}, {"qr", false}, {"datamatrix", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbology);
    std::filesystem::remove(dir.file("out.pdf"));
    const auto r =
        run_tagsmith(dir, {"preview", "1", "--stock", "roll-4x6in", "--layout", "shipping",
                           "--barcode-line", "4", "--symbology", c.symbology, "-o", "out.pdf"});
    ASSERT_EQ(r.status.code, 0) << r.err;
    EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), c.data_matrix),
              std::vector<std::string>{"ORD-4711"});
    // The line is the barcode's data, printed once, under it.
    int shown = 0;
    for (const PdfWord& w : page()) shown += w.text == "ORD-4711" ? 1 : 0;
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(LayoutsE2E, ABarcodeTooLargeForTheCellOrThatCannotBeEncodedIsRefused) {
  const auto small = run_tagsmith(dir, {"preview", "1", "--stock", "Avery 5160", "--layout",
                                        "address", "--barcode-line", "4", "-o", "out.pdf"});
  EXPECT_EQ(small.status.code, 2);
  EXPECT_NE(small.err.find("tagsmith: the Code 128 barcode of \"ORD-4711\" needs "),
            std::string::npos)
      << small.err;
  EXPECT_NE(small.err.find("a label of stock avery-5160 has"), std::string::npos) << small.err;
  dir.write("orders.csv",
            "line1,line2,line3,line4,line5,order\r\n"
            "JOHN SMITH,45 OAK AVE,RIVERTON,,,\xe6\x97\xa5\xe6\x9c\xac\r\n");
  const auto bad =
      run_tagsmith(dir, {"preview", "--csv", "orders.csv", "--stock", "roll-4x6in", "--layout",
                         "shipping", "--barcode", "order", "-o", "out.pdf"});
  // A row's data that Code 128 cannot carry as written is the row's fault.
  EXPECT_EQ(bad.status.code, 1);
  EXPECT_NE(bad.err.find(
                "tagsmith: orders.csv: row 2: Code 128 cannot encode \"\xe6\x97\xa5\xe6\x9c\xac\": "
                "it carries printable ASCII only, as a scanner gives it back, and "
                "\"\xe6\x97\xa5\" (U+65E5) is not"),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(dir.exists("out.pdf"));
}

TEST_F(LayoutsE2E, TheAlignmentSheetOfADatabaseStockNumbersItsCellsWhereTheTemplatePutsThem) {
  const auto r = run_tagsmith(dir, {"stock", "--test", "Avery 5160", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  for (int cell = 0; cell < 30; ++cell) {
    bool found = false;
    for (const PdfWord& w : words) {
      found = found || (w.text == std::to_string(cell + 1) && kAvery5160.holds(cell, w) &&
                        w.font_size() > 10);
    }
    EXPECT_TRUE(found) << "cell " << cell + 1;
  }
}

TEST_F(LayoutsE2E, PrinterBytesCarryTheFramedLabelOnly) {
  const auto r = run_tagsmith(dir, {"print", "1", "--layout", "shipping"});
  EXPECT_EQ(r.status.code, 2);
  EXPECT_NE(r.err.find("the printer's own bytes carry the framed label only"), std::string::npos)
      << r.err;
  const auto preview = run_tagsmith(dir, {"preview", "1", "--layout", "address", "-o", "out.pdf"});
  EXPECT_EQ(preview.status.code, 2);
  EXPECT_NE(preview.err.find("the address layout is drawn on stock: give --stock NAME"),
            std::string::npos)
      << preview.err;
}

}  // namespace
