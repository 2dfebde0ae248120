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

// Each run of the companion gets this folder through TAGSMITH_TEMPLATES, so the tests need the
// libglabels templates installed there; the grids below restate its figures for the stocks used.
constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";
// PDF coordinates are in points, 72 to the inch, so a 4 x 6 in label is a page of 288 x 432.
constexpr double kIn = 72;

// Runs in the test's own folder, so relative names such as customers.csv and out.pdf in the
// arguments mean files there.
testing_support::CommandResult run_tagsmith(const TempDir& dir, std::vector<std::string> args) {
  return testing_support::tagsmith(dir, std::move(args),
                                   {.env = {std::string("TAGSMITH_TEMPLATES=") + kInstalled}});
}

// A cell of a grid, in points from the page's top left.
struct Grid {
  // x0 and y0 are the top left corner of cell 0. dx and dy are pitches, from one cell's edge to
  // the same edge of the next, so the gap between two columns is dx - w.
  double x0, y0, dx, dy, w, h;
  int across;
  // Cells count from 0, left to right and then down. Cell 4 of kAvery5160 is column 1, row 1: x =
  // 11.25 + 200.25 = 211.5 and y = 36 + 72 = 108, so the word must lie within 211.5 to 400.5
  // across and 108 to 180 down. The grid has no row count, so a cell number past the sheet is not
  // noticed here.
  bool holds(int cell, const PdfWord& word) const {
    const int column = cell % across, row = cell / across;
    const double x = x0 + column * dx, y = y0 + row * dy;
    // The word's whole box must be inside, not just its corner; the 0.01 pt lets rounded
    // coordinates touch an edge.
    return word.x0 >= x - 0.01 && word.x1 <= x + w + 0.01 && word.y0 >= y - 0.01 &&
           word.y1 <= y + h + 0.01;
  }
};

// Avery 5160 by the database's own figures: 2 5/8 x 1 in, 3 x 10, from
// (0.15625 in, 0.5 in), pitches 2.78125 in and 1 in.
constexpr Grid kAvery5160{0.15625 * kIn, 0.5 * kIn, 2.78125 * kIn, 1 * kIn, 2.625 * kIn,
                          1 * kIn,       3};
// Avery 5163: 4 x 2 in, 2 x 5, from (0.1625 in, 0.5 in), pitch 4.1875 in.
constexpr Grid kAvery5163{0.1625 * kIn, 0.5 * kIn, 4.1875 * kIn, 2 * kIn, 4 * kIn, 2 * kIn, 2};
// Avery L7160 (7160) by the database's figures, in points: 181.4 x 108,
// 3 x 7, from (21.2, 43.9), pitches 187.2 and 108.
constexpr Grid kAveryL7160{21.2, 43.9, 187.2, 108, 181.4, 108, 3};

// Customers CUSTnn, each on a street of its own.
std::string customers(int rows) {
  // Row n has three filled lines and two empty ones. Two digits keep the names equally long up to
  // 99 rows, so no label needs a smaller size for a longer name.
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
  // Sizes are compared in tenths of a point: 11.98 and 12.02 both round to 120 and count as 12.0.
  // An empty list gives -1 as well, and -1 fails the callers' lower bounds, so one check covers
  // both "all the same" and "large enough". The pointers are followed unchecked: callers must rule
  // out null first.
  std::set<long> sizes;
  for (const PdfWord* w : words) sizes.insert(std::lround(w->font_size() * 10));
  return sizes.size() == 1 ? static_cast<double>(*sizes.begin()) / 10 : -1;
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder holding a
// sender and an address book of one record, and no out.pdf.
class LayoutsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("header.dta", "ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\n\n\n");
    dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON WY 82501\r\nORD-4711\r\n\r\n");
  }
  // Pages count from 0, and at() throws for a page the PDF does not have, which fails the test.
  // The PDF is read again on each call, so a test keeps the result in a local for as long as it
  // holds pointers to its words.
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
    // Customer n belongs in cell n - 1: the rows of the CSV fill the sheet across, then down,
    // starting at the first label.
    EXPECT_TRUE(kAvery5160.holds(n - 1, *w)) << name << " at " << w->x0 << "," << w->y0;
    // RIVERTON is on all thirty labels, so it is looked for by cell; a search by text alone could
    // not tell which label's town it had found.
    const PdfWord* town = nullptr;
    for (const PdfWord& t : words) {
      if (t.text == "RIVERTON" && kAvery5160.holds(n - 1, t)) town = &t;
    }
    ASSERT_NE(town, nullptr) << "cell " << n;
    all.push_back(w);
    all.push_back(town);
  }
  // A name and a town from each label, sixty words: a single label set in another size turns the
  // result into -1.
  const double size = one_size(all);
  EXPECT_GE(size, 6.0);
  // Three lines of 1 in labels: as large as the width of the longest line
  // lets it be, far larger than the framed label's 32%.
  EXPECT_GE(size, 10.0);
}

TEST_F(LayoutsE2E, AnA4SheetOf21FromTheDatabaseTakesItsOwnFigures) {
  dir.write("customers.csv", customers(21));
  // The stock is given here in its lower-case, hyphenated form, where other tests write "Avery
  // 5160"; both forms are accepted.
  const auto r = run_tagsmith(dir, {"preview", "--csv", "customers.csv", "--stock", "avery-l7160",
                                    "--layout", "address", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  // A4, 210 x 297 mm, in points: 210 / 25.4 * 72 = 595.276.
  EXPECT_EQ(testing_support::pdf_page_sizes(dir.file("out.pdf")),
            std::vector<std::string>{"595.276x841.89"});
  const auto words = page();
  for (int n = 1; n <= 21; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CUST%02d", n);
    const PdfWord* w = testing_support::find_pdf_word(words, name);
    ASSERT_NE(w, nullptr) << name;
    // The last customer is in cell 20, column 2 of row 6: from x = 21.2 + 374.4 = 395.6 and y =
    // 43.9 + 648 = 691.9, down to 799.9 on a page 841.89 high.
    EXPECT_TRUE(kAveryL7160.holds(n - 1, *w)) << name << " at " << w->x0 << "," << w->y0;
  }
}

// A shop's export: a company on some rows, two street lines, up to eight
// lines of address.
const std::vector<std::string> kShopTemplates = {"--line1", "{Name}",       "--line2", "{Company}",
                                                 "--line3", "{Street}",     "--line4", "{Street 2}",
                                                 "--line5", "{Zip} {City}", "--line6", "{Region}",
                                                 "--line7", "{Country}",    "--line8", "{Phone}"};
constexpr const char* kShopHeader =
    "Name,Company,Street,Street 2,Zip,City,Region,Country,Phone\r\n";
// The comma after 12 is why the CSV rows put this text in quotes.
constexpr const char* kSixty = "Flat 12, Kensington Court Mansions 35 Kensington High Street";

// Takes a copy and adds the template options at its end, after the command and its other options.
std::vector<std::string> with_templates(std::vector<std::string> args) {
  args.insert(args.end(), kShopTemplates.begin(), kShopTemplates.end());
  return args;
}

TEST_F(LayoutsE2E, ASixtyCharacterLineWrapsAtASpaceAndASixLineAddressHasEveryLine) {
  // Ada's empty company, second street line and region leave four lines, one of them the long one.
  // John's row fills six of the eight templates.
  dir.write("shop.csv", std::string(kShopHeader) + "Ada Lovelace,,\"" + kSixty +
                            "\",,W8 7BA,London,,United Kingdom,\r\n"
                            "John Smith,Smith Tools,45 Oak Ave,Building 4,82501,Riverton,"
                            ",United States,\r\n");
  const auto r =
      run_tagsmith(dir, with_templates({"preview", "--csv", "shop.csv", "--stock", "Avery 5163",
                                        "--layout", "address", "-o", "out.pdf"}));
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  // Every word of the long line on the first label, and its end wrapped
  // under its start.
  for (const char* w : {"Flat", "Kensington", "Mansions", "35", "High", "Street", "Kingdom"}) {
    const PdfWord* word = testing_support::find_pdf_word(words, w);
    ASSERT_NE(word, nullptr) << w;
    EXPECT_TRUE(kAvery5163.holds(0, *word)) << w << " at " << word->x0 << "," << word->y0;
  }
  const PdfWord* flat = testing_support::find_pdf_word(words, "Flat");
  const PdfWord* street = testing_support::find_pdf_word(words, "Street");
  const PdfWord* london = testing_support::find_pdf_word(words, "London");
  // On one line the two words would have the same top, and this would fail. Wrapped, the top of
  // "Street" is at or below the bottom of "Flat"; the half point allows for boxes that slightly
  // overlap.
  EXPECT_GT(street->y0, flat->y1 - 0.5);
  // The next line of the address must move down below the wrapped part, not be drawn over it.
  EXPECT_GT(london->y0, street->y1 - 0.5);
  // The six-line address: each line on its label, in the template's order.
  double above = 0;
  // One word from each line, in the order of the templates. Each must start lower than the one
  // before, so two lines swapped or drawn at the same height fail.
  for (const char* w : {"John", "Tools", "Oak", "Building", "Riverton", "States"}) {
    const PdfWord* word = testing_support::find_pdf_word(words, w);
    ASSERT_NE(word, nullptr) << w;
    EXPECT_TRUE(kAvery5163.holds(1, *word)) << w << " at " << word->x0 << "," << word->y0;
    EXPECT_GT(word->y0, above) << w;
    above = word->y0;
  }
  // Wrapping had room: both labels in the run's one size, which the long
  // line did not make smaller.
  const double size = one_size({flat, testing_support::find_pdf_word(words, "John")});
  EXPECT_GE(size, 10.0);
}

TEST_F(LayoutsE2E, ALabelWithNoRoomToWrapIsSetSmallerAloneAndNeverBelowSixPoints) {
  // Ada's address has seven lines before the street wraps, on a label 72 pt high: about 10 pt for
  // each, and less once it wraps. John's has three.
  dir.write("shop.csv", std::string(kShopHeader) + "Ada Lovelace,Analytical Engines,\"" + kSixty +
                            "\",Second Floor,W8 7BA,London,Greater London,United Kingdom,\r\n"
                            "John Smith,,45 Oak Ave,,82501,Riverton,,,\r\n");
  const auto r =
      run_tagsmith(dir, with_templates({"preview", "--csv", "shop.csv", "--stock", "Avery 5160",
                                        "--layout", "address", "-o", "out.pdf"}));
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  const PdfWord* ada = testing_support::find_pdf_word(words, "Ada");
  const PdfWord* street = testing_support::find_pdf_word(words, "Street");
  const PdfWord* john = testing_support::find_pdf_word(words, "John");
  ASSERT_TRUE(ada && street && john);
  // "Street" is the last word of the long line, so it is the one to leave the label if the wrapped
  // text ran over.
  EXPECT_TRUE(kAvery5160.holds(0, *street)) << street->x0 << "," << street->y1;
  // The half point rules out a difference that is only rounding.
  EXPECT_LT(ada->font_size(), john->font_size() - 0.5);
  EXPECT_GE(ada->font_size(), 6.0 - 0.05);
}

TEST_F(LayoutsE2E, ALabelThatFitsAtNoSizeThatReadsIsRefusedByRowAndTemplateLine) {
  // Avery L4730: 17.8 x 10 mm mini labels. No company: the street is the
  // second line drawn, and the template's third.
  // Two lines fit at 6 pt, and the long line wraps past them.
  dir.write("shop.csv", std::string(kShopHeader) + "Bo Li,,,,,Oslo,,,\r\n" + "Ada,,\"" + kSixty +
                            "\",,,,,,\r\n");
  const auto r =
      run_tagsmith(dir, with_templates({"preview", "--csv", "shop.csv", "--stock", "Avery L4730",
                                        "--layout", "address", "-o", "out.pdf"}));
  // Status 2, although the message names a row: the text is refused for this stock. Data refused
  // whatever the stock, such as an address of too many lines for the framed label, gives 1.
  EXPECT_EQ(r.status.code, 2);
  // The header is row 1, so Ada is row 3. The option named is the template's, --line3, although
  // the street is drawn second.
  EXPECT_NE(r.err.find(std::string("tagsmith: row 3, --line3: \"") + kSixty +
                       "\" does not fit a label of stock avery-l4730 even wrapped at its spaces "
                       "and at 6.0 pt, the smallest that reads"),
            std::string::npos)
      << r.err;
  // Row 2 fits, yet no PDF is written for it: one row that cannot be drawn stops the whole run.
  EXPECT_FALSE(dir.exists("out.pdf"));
  // The columns line1..line5 are named as the file names them.
  dir.write("plain.csv",
            std::string("line1,line2,line3,line4,line5\r\nBo Li,,\"") + kSixty + "\",,\r\n");
  const auto plain = run_tagsmith(dir, {"preview", "--csv", "plain.csv", "--stock", "Avery L4730",
                                        "--layout", "address", "-o", "out.pdf"});
  EXPECT_EQ(plain.status.code, 2);
  EXPECT_NE(plain.err.find("tagsmith: row 2, line3: \"Flat 12,"), std::string::npos) << plain.err;
}

TEST_F(LayoutsE2E, TheFramedLabelKeepsFiveLinesOf39AndSaysWhichTemplateLineIsPast) {
  // Without --layout the framed label is drawn. The region, --line6, is empty and takes no line,
  // so the five that fit are --line1 to --line5 and the first one past them is the country,
  // --line7. The phone makes the seventh line.
  dir.write("shop.csv",
            std::string(kShopHeader) + "Ada Lovelace,Acme,1 Rd,Unit 4,W8 7BA,London,,UK,0207\r\n");
  const auto r = run_tagsmith(dir, with_templates({"preview", "--csv", "shop.csv", "--stock",
                                                   "Avery 5160", "-o", "out.pdf"}));
  EXPECT_EQ(r.status.code, 1);
  EXPECT_NE(r.err.find("shop.csv: row 2, --line7: the address has 7 lines, and the framed "
                       "label holds 5"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.exists("out.pdf"));
}

TEST_F(LayoutsE2E, AnEmptyLineOfALine1ToLine5FileLeavesNoGapOnTheShippingLabel) {
  dir.write("orders.csv",
            "line1,line2,line3,line4,line5\r\n"
            "JOHN SMITH,,RIVERTON WY 82501,,USA\r\n");
  const auto r = run_tagsmith(dir, {"preview", "--csv", "orders.csv", "--stock", "roll-4x6in",
                                    "--layout", "shipping", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  const PdfWord* name = testing_support::find_pdf_word(words, "SMITH");
  const PdfWord* town = testing_support::find_pdf_word(words, "RIVERTON");
  const PdfWord* country = testing_support::find_pdf_word(words, "USA");
  ASSERT_TRUE(name && town && country);
  // One line's pitch (1.2 sizes) apart, not two.
  const double pitch = 1.2 * name->font_size();
  // At 14 pt the pitch is 16.8 pt, and a gap left for the empty line would make it 33.6, far
  // outside the 1 pt allowed.
  EXPECT_NEAR(town->y0 - name->y0, pitch, 1.0);
  EXPECT_NEAR(country->y0 - town->y0, pitch, 1.0);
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
  // The limits are 9 pt and 6 pt; the extra 0.05 is for rounding in the size read back.
  EXPECT_LE(sender->font_size(), 9.05);
  EXPECT_GE(sender->font_size(), 6.0);
  // The recipient below it, 14 pt at least.
  EXPECT_GT(name->y0, town->y1);
  EXPECT_GE(name->font_size(), 14.0);
  // The name is not set larger than the rest of the address.
  EXPECT_NEAR(street->font_size(), name->font_size(), 0.05);
  // The order number printed under its barcode, which a scanner reads.
  const PdfWord* order = testing_support::find_pdf_word(words, "ORD-10001");
  ASSERT_NE(order, nullptr);
  EXPECT_GT(order->y0, street->y1);
  // The second argument is true only for Data Matrix, as in the table of symbologies further down.
  EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), false),
            std::vector<std::string>{"ORD-10001"});
}

TEST_F(LayoutsE2E, TheReturnSheetHasTheFromHeaderInEveryCell) {
  // No record and no CSV is given: the text comes from header.dta alone.
  const auto r = run_tagsmith(
      dir, {"preview", "--layout", "return", "--stock", "avery-5160", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  std::vector<const PdfWord*> all;
  for (int cell = 0; cell < 30; ++cell) {
    int found = 0;
    for (const PdfWord& w : words) {
      // One word from each filled line of the header, so a cell counts 3 only when it has the
      // whole sender exactly once.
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
    // Without this, a run that wrote nothing could pass on the PDF left by the symbology before
    // it. On the first round there is no file, which remove() does not treat as an error.
    std::filesystem::remove(dir.file("out.pdf"));
    const auto r =
        run_tagsmith(dir, {"preview", "1", "--stock", "roll-4x6in", "--layout", "shipping",
                           "--barcode-line", "4", "--symbology", c.symbology, "-o", "out.pdf"});
    ASSERT_EQ(r.status.code, 0) << r.err;
    EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), c.data_matrix),
              std::vector<std::string>{"ORD-4711"});
    // The line is the barcode's data, printed once, under it.
    int shown = 0;
    // Counted over the whole page, so the order number appearing among the address lines as well
    // would give 2.
    for (const PdfWord& w : page()) shown += w.text == "ORD-4711" ? 1 : 0;
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(LayoutsE2E, ABarcodeTooLargeForTheCellOrThatCannotBeEncodedIsRefused) {
  // With no --symbology the barcode is Code 128, as the message shows.
  const auto small = run_tagsmith(dir, {"preview", "1", "--stock", "Avery 5160", "--layout",
                                        "address", "--barcode-line", "4", "-o", "out.pdf"});
  EXPECT_EQ(small.status.code, 2);
  EXPECT_NE(small.err.find("tagsmith: the Code 128 barcode of \"ORD-4711\" needs "),
            std::string::npos)
      << small.err;
  EXPECT_NE(small.err.find("a label of stock avery-5160 has"), std::string::npos) << small.err;
  // Two characters of three UTF-8 bytes each. The message quotes the whole value, then names the
  // first character that cannot be carried.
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
  // Neither of the two refused runs may leave a PDF.
  EXPECT_FALSE(dir.exists("out.pdf"));
}

TEST_F(LayoutsE2E, TheAlignmentSheetOfADatabaseStockNumbersItsCellsWhereTheTemplatePutsThem) {
  const auto r = run_tagsmith(dir, {"stock", "--test", "Avery 5160", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = page();
  for (int cell = 0; cell < 30; ++cell) {
    bool found = false;
    for (const PdfWord& w : words) {
      // The whole word is compared, so the 1 of cell 1 is not found in a 10, and the size limit
      // keeps small digits elsewhere in the cell from counting as its number.
      found = found || (w.text == std::to_string(cell + 1) && kAvery5160.holds(cell, w) &&
                        w.font_size() > 10);
    }
    EXPECT_TRUE(found) << "cell " << cell + 1;
  }
}

TEST_F(LayoutsE2E, PrinterBytesCarryTheFramedLabelOnly) {
  // Asking print for another layout is refused outright, not answered with a framed label.
  const auto r = run_tagsmith(dir, {"print", "1", "--layout", "shipping"});
  EXPECT_EQ(r.status.code, 2);
  EXPECT_NE(r.err.find("the printer's own bytes carry the framed label only"), std::string::npos)
      << r.err;
  // Here preview is given a layout but no stock, and the message has to say which option is
  // needed.
  const auto preview = run_tagsmith(dir, {"preview", "1", "--layout", "address", "-o", "out.pdf"});
  EXPECT_EQ(preview.status.code, 2);
  EXPECT_NE(preview.err.find("the address layout is drawn on stock: give --stock NAME"),
            std::string::npos)
      << preview.err;
}

}  // namespace
