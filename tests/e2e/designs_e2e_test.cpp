// The shop's own designs through the real companion: the logo where the
// design puts it, read back from the PDF itself; the texts and barcode;
// sheets and rolls alike; and every refusal by file, line and key before
// anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::PdfWord;
using testing_support::TempDir;

// Runs the tagsmith program on designs written in TOML and checks what it draws by reading the PDF
// back with outside tools. The fixture fills a fresh folder with a sender, a logo, a design and
// one order; a test rewrites some of these, runs the program there, and checks the exit status
// before it opens the output. Places are compared in points, 72 to the inch, while the designs
// give inches. Many tests make their variant by replacing text inside kShipping, so its wording,
// key order and line count are part of what they rely on.
constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";

// Goes through /usr/bin/env so that TAGSMITH_TEMPLATES is set for the child alone and the test
// process keeps its own environment. The working directory is the test's folder, which is why the
// arguments can name files without a path.
testing_support::CommandResult tagsmith(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {std::string("TAGSMITH_TEMPLATES=") + kInstalled, TAGSMITH_PATH});
  testing_support::Command command;
  command.program = "/usr/bin/env";
  command.args = std::move(args);
  command.cwd = dir.path();
  return testing_support::run_command(command);
}

// A logo of 2 : 1, black all over: where its pixels land is where it is.
constexpr const char* kLogo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"60\" "
    "viewBox=\"0 0 120 60\"><rect width=\"120\" height=\"60\" fill=\"#000\"/></svg>\n";

// A 4 x 6 in label: the logo 2 x 1 in from (0.5 in, 0.5 in), the sender,
// the recipient and the order's barcode.
constexpr const char* kShipping = R"([design.ship]
units = "in"

[[design.ship.object]]
type = "image"
file = "logo.svg"
x = 0.5
y = 0.5
width = 2
height = 1

[[design.ship.object]]
type = "from"
x = 2.75
y = 0.5
width = 1.0
height = 1
size = 7

[[design.ship.object]]
type = "address"
x = 0.5
y = 2
width = 3
height = 1.5
size = 16

[[design.ship.object]]
type = "barcode"
data = "{Order}"
x = 0.5
y = 4
width = 3
height = 1.5
)";

// The dark pixels' bounds in a greyscale picture (PGM) of page 1 at 72 dpi,
// one pixel a point, within the rectangle given.
struct Bounds {
  // Starts inside out, so the first dark pixel sets all four sides through min and max. If there
  // is none, x0 stays above x1 and the comparisons with real positions fail.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Bounds dark_pixels(const std::string& pdf, int left, int top, int right, int bottom) {
  // With -gray and -singlefile, pdftoppm adds .pgm to the name it is given and no page number,
  // hence the name opened below.
  testing_support::command_output("pdftoppm -r 72 -gray -f 1 -l 1 -singlefile '" + pdf + "' '" +
                                  pdf + "'");
  std::ifstream in(pdf + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  // Exactly one whitespace byte parts the header from the pixels, and >> leaves it unread. Without
  // this get() every pixel would land one place to the right.
  in.get();
  // If the picture could not be opened, width and height are still 0: the buffer is empty, the
  // loops do not run and the bounds come back unset.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height));
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  Bounds b;
  for (int y = top; y < bottom && y < height; ++y) {
    for (int x = left; x < right && x < width; ++x) {
      // One byte a pixel, row after row from the top, so y counts downwards as it does in the
      // designs.
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x);
      if (pixels[at] >= 128) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      // The far sides are exclusive: dark pixels 36 to 179 give x0 = 36 and x1 = 180, the edges of
      // the box in points.
      b.x1 = std::max(b.x1, x + 1);
      b.y1 = std::max(b.y1, y + 1);
    }
  }
  return b;
}

// GoogleTest makes a new fixture for each test, so files rewritten by one test are not seen by
// another.
class DesignsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("header.dta", "ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\n\n\n");
    dir.write("logo.svg", kLogo);
    dir.write("stock.toml", kShipping);
    dir.write("orders.csv",
              "Order,Name,Street,City\r\n"
              "#1001,Ada Lovelace,1 Kensington High St,London W8 7BA\r\n");
  }
  // The value of --layout stands third from the end, and tests swap it through args.size() - 3.
  // That holds only while `more` is empty and nothing is added after "out.pdf".
  std::vector<std::string> ship(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {
        "preview",    "--csv",    "orders.csv", "--line1", "{Name}",     "--line2",
        "{Street}",   "--line3",  "{City}",     "--stock", "roll-4x6in", "--stock-file",
        "stock.toml", "--layout", "ship",       "-o",      "out.pdf"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  TempDir dir;
};

TEST_F(DesignsE2E, TheSvgLogoStandsWhereTheDesignPutsItAndTheTextsAndBarcodeAreThere) {
  const auto r = tagsmith(dir, ship());
  ASSERT_EQ(r.status.code, 0) << r.err;
  // The logo's pixels, above the address: 36..180 across, 36..108 down.
  const Bounds logo = dark_pixels(dir.file("out.pdf"), 0, 0, 195, 140);
  // From 0.5 in, 2 in wide and 1 in high: 0.5 * 72 = 36, 2.5 * 72 = 180 and 1.5 * 72 = 108. The
  // window searched stops at 195 across and 140 down, short of the sender at 2.75 * 72 = 198 and
  // the address at 2 * 72 = 144, so only the logo's pixels count.
  EXPECT_NEAR(logo.x0, 36, 1);
  EXPECT_NEAR(logo.y0, 36, 1);
  EXPECT_NEAR(logo.x1, 180, 1);
  EXPECT_NEAR(logo.y1, 108, 1);
  const auto words = testing_support::pdf_words(dir.file("out.pdf")).at(0);
  const PdfWord* sender = testing_support::find_pdf_word(words, "ACME");
  const PdfWord* name = testing_support::find_pdf_word(words, "Lovelace");
  ASSERT_TRUE(sender && name);
  // Half a point of slack for rounding; the word has to begin inside the sender's box, not at an
  // exact place.
  EXPECT_GE(sender->x0, 2.75 * 72 - 0.5);
  EXPECT_GE(name->y0, 2 * 72 - 0.5);
  // The address box starts at 2 in and is 1.5 in high, so its bottom is at 3.5 in, 252 points.
  EXPECT_LE(name->y1, 3.5 * 72);
  EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), false),
            std::vector<std::string>{"#1001"});
}

TEST_F(DesignsE2E, APngLogoIsOneImageOfThePdfAtTheScaleOfItsBox) {
  // A 40 x 60 pixel PNG (4 x 6 in at 10 dpi), drawn into 2 x 3 in.
  ASSERT_EQ(
      tagsmith(dir, {"stock", "--test", "roll-4x6in", "-o", "logo.png", "--dpi", "10"}).status.code,
      0);
  std::string design = kShipping;
  design.replace(design.find("logo.svg"), 8, "logo.png");
  // The first match is the logo's box, as it is the first object. At 2 x 3 in it has the picture's
  // own 2 : 3 shape and now reaches down to 3.5 in.
  design.replace(design.find("width = 2\nheight = 1"), 20, "width = 2\nheight = 3");
  // Moves the address below the taller logo. With the height of 0.3 set next it ends at 3.9 in,
  // just above the barcode at 4 in.
  design.replace(design.find("y = 2\n"), 6, "y = 3.6\n");
  // The search includes "size" to pin the match to the address, since the barcode has the same
  // height; only the 12 characters of the height are replaced, so the size key stays.
  design.replace(design.find("height = 1.5\nsize"), 12, "height = 0.3");
  dir.write("stock.toml", design);
  const auto r = tagsmith(dir, ship());
  ASSERT_EQ(r.status.code, 0) << r.err;
  const std::string list =
      testing_support::command_output("pdfimages -list '" + dir.file("out.pdf") + "'");
  std::istringstream lines(list);
  std::string line;
  std::vector<std::string> images;
  std::getline(lines, line);  // the heading
  std::getline(lines, line);  // its rule
  while (std::getline(lines, line)) {
    if (!line.empty()) images.push_back(line);
  }
  // pdfimages gives a soft mask a row of its own, so one row means the logo went in once and
  // without a mask.
  ASSERT_EQ(images.size(), 1u) << list;
  std::istringstream fields(images[0]);
  std::string page, num, type;
  int width = 0, height = 0;
  std::string color, comp, bpc, enc, interp, object, id;
  int x_ppi = 0, y_ppi = 0;
  // The columns are read in the order pdfimages prints them. The ones before the two resolutions
  // are there to be stepped over, and leaving one out would shift the rest.
  fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >>
      object >> id >> x_ppi >> y_ppi;
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 60);
  EXPECT_EQ(x_ppi, 20);  // 40 pixels over 2 in
  // 60 pixels over 3 in. Equal figures both ways show the logo was not stretched.
  EXPECT_EQ(y_ppi, 20);
}

TEST_F(DesignsE2E, OneDesignFillsASheetsCellsAsItDoesARoll) {
  dir.write("tag.toml", R"([design.tag]
units = "in"
[[design.tag.object]]
type = "text"
text = "{Name}"
x = 0.1
y = 0.1
width = 2.4
height = 0.4
size = "fit"
bold = true
[[design.tag.object]]
type = "box"
x = 0
y = 0
width = 2.625
height = 1
)");
  std::string csv = "Name\r\n";
  // Four rows are the fewest that wrap: three fill the first row of the sheet and ITEM4 starts the
  // second.
  for (int n = 1; n <= 4; ++n) csv += "ITEM" + std::to_string(n) + "\r\n";
  dir.write("items.csv", csv);
  const auto r = tagsmith(dir, {"preview", "--csv", "items.csv", "--stock", "Avery 5160",
                                "--stock-file", "tag.toml", "--layout", "tag", "-o", "out.pdf"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  const auto words = testing_support::pdf_words(dir.file("out.pdf")).at(0);
  // Avery 5160: 3 across from 0.15625 in, 2.78125 in apart; rows 1 in from 0.5 in.
  for (int n = 1; n <= 4; ++n) {
    const PdfWord* w = testing_support::find_pdf_word(words, "ITEM" + std::to_string(n));
    ASSERT_NE(w, nullptr) << n;
    // The column is (n - 1) % 3 and the row (n - 1) / 3. ITEM2 is expected at (0.15625 + 2.78125 +
    // 0.1) * 72 = 218.7 across; ITEM4 is back in column 0 at 18.45, with its box starting (0.5 + 1
    // + 0.1) * 72 = 115.2 down.
    const double x = (0.15625 + ((n - 1) % 3) * 2.78125 + 0.1) * 72;
    const int row = (n - 1) / 3;
    const double y = (0.5 + row + 0.1) * 72;
    EXPECT_NEAR(w->x0, x, 1.5) << n;
    EXPECT_GE(w->y0, y - 0.5) << n;
    // The size is "fit", so the exact height of the text is not fixed here; it only has to stay
    // within the 0.4 in box.
    EXPECT_LE(w->y1, y + 0.4 * 72 + 0.5) << n;
  }
}

TEST_F(DesignsE2E, EveryRefusalNamesTheFileLineAndKeyAndNothingIsWritten) {
  const struct {
    const char* name;
    // The line numbers in `told` count from the first line of kShipping, so a change must not add
    // or remove lines. A `from` that is not in the design makes find() return npos and replace()
    // throw.
    std::string from, to;  // one change to the design
    std::vector<std::string> args;
    int status;
    std::string told;
  } cases[] = {
      {"an object off its label",
       "x = 0.5\ny = 4\nwidth = 3\n",
       "x = 1.5\ny = 4\nwidth = 3\n",
       {},
       2,
       "stock.toml:33: [design.ship] object 4, key width: the object ends at 4.5in "
       "across, past the 4in x 6in label of stock roll-4x6in"},
      {"an image that cannot be read",
       "file = \"logo.svg\"",
       "file = \"gone.svg\"",
       {},
       2,
       "stock.toml:6: [design.ship] object 1, key file: cannot be read"},
      {"a column the file has not got",
       "data = \"{Order}\"",
       "data = \"{Order number}\"",
       {},
       1,
       "stock.toml:30: [design.ship] object 4, key data: the file has no column named \"Order "
       "number\"; its columns are: Order, Name, Street, City"},
      {"a design there is not",
       "",
       "",
       {"--layout", "parcel"},
       2,
       "--layout: give framed, address, shipping, return or ship (not parcel)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that changes do not pile up.
    std::string design = kShipping;
    if (!c.from.empty()) design.replace(design.find(c.from), c.from.size(), c.to);
    dir.write("stock.toml", design);
    std::vector<std::string> args = ship();
    // Only the second string of `args` is used: it takes the place of "ship" as the value of
    // --layout.
    if (!c.args.empty()) args[args.size() - 3] = c.args[1];
    const auto r = tagsmith(dir, args);
    EXPECT_EQ(r.status.code, c.status) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    // The folder is shared by all the cases and no run here is meant to succeed, so a PDF written
    // by one case would fail the later ones too.
    EXPECT_FALSE(dir.exists("out.pdf"));
  }
}

TEST_F(DesignsE2E, TheStockListingNamesTheFilesDesignsAndAWrongLayoutListsThem) {
  // The second design has units and no objects, and is still listed by name.
  dir.write("stock.toml", std::string(kShipping) + "\n[design.tag]\nunits = \"mm\"\n");
  const auto listed = tagsmith(dir, {"stock", "--stock-file", "stock.toml"});
  ASSERT_EQ(listed.status.code, 0) << listed.err;
  // The line ends on both sides hold the match to a whole line, so a further design in the list
  // would fail it.
  EXPECT_NE(listed.out.find("\nDesigns of stock.toml (--layout NAME): ship, tag\n"),
            std::string::npos)
      << listed.out;
  std::vector<std::string> args = ship();
  args[args.size() - 3] = "shipping-label";
  const auto wrong = tagsmith(dir, args);
  EXPECT_EQ(wrong.status.code, 2);
  EXPECT_NE(wrong.err.find("--layout: give framed, address, shipping, return, ship or tag (not "
                           "shipping-label)"),
            std::string::npos)
      << wrong.err;
}

TEST_F(DesignsE2E, TheReadmesTwoDesignsDrawAndTheirBarcodesScan) {
  // The designs are read from the source tree itself, so an edit to that document can break this
  // test. The local `ship` below hides the fixture's ship(), and the arguments are written out in
  // full.
  const std::string designs = std::string(TAGSMITH_SOURCE_DIR) + "/docs/shop-designs.toml";
  // The address holds a comma and is quoted to stay one field. "Street", looked for below, is its
  // last word, so a line cut short would be noticed.
  dir.write("orders_export.csv",
            "Name,Shipping Name,Shipping Company,Shipping Address1,Shipping Address2,"
            "Shipping City,Shipping Zip,Shipping Country\r\n"
            "#1003,Ada Lovelace,,\"Flat 12, Kensington Court Mansions 35 Kensington High "
            "Street\",,London,W8 7BA,United Kingdom\r\n");
  const auto ship = tagsmith(
      dir, {"preview", "--csv", "orders_export.csv", "--map", "shop", "--stock", "roll-4x6in",
            "--stock-file", designs, "--layout", "shipping-logo", "-o", "out.pdf"});
  ASSERT_EQ(ship.status.code, 0) << ship.err;
  EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), false),
            std::vector<std::string>{"#1003"});
  const auto words = testing_support::pdf_words(dir.file("out.pdf")).at(0);
  for (const char* w : {"ACME", "SPRINGFIELD", "Lovelace", "Street", "Kingdom"}) {
    EXPECT_NE(testing_support::find_pdf_word(words, w), nullptr) << w;
  }
  dir.write("products.csv", "Name,Price,Barcode\r\nClaw hammer 16 oz,$24.95,4006381333931\r\n");
  const auto tag =
      tagsmith(dir, {"preview", "--csv", "products.csv", "--stock", "tag-50x30mm", "--stock-file",
                     designs, "--layout", "product-tag", "-o", "tag.pdf"});
  ASSERT_EQ(tag.status.code, 0) << tag.err;
  // 50 mm is 50 / 25.4 * 72 = 141.732 points and 30 mm is 85.0394. The list has one entry, so one
  // product gives one page.
  EXPECT_EQ(testing_support::pdf_page_sizes(dir.file("tag.pdf")),
            std::vector<std::string>{"141.732x85.0394"});
  EXPECT_EQ(testing_support::barcodes_read(dir.file("tag.pdf"), false),
            std::vector<std::string>{"4006381333931"});
}

TEST_F(DesignsE2E, EntriesOfAddDtaFillTheTemplatesByTheirLinesAndOtherColumnsAreRefused) {
  // An entry is five lines, and a design reaches them as the columns line1 to line5; the order
  // number is on the fourth.
  dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON WY 82501\r\n#2002\r\n\r\n");
  std::string design = kShipping;
  design.replace(design.find("{Order}"), 7, "{line4}");
  dir.write("stock.toml", design);
  const std::vector<std::string> args = {"preview",      "1",          "--stock",  "roll-4x6in",
                                         "--stock-file", "stock.toml", "--layout", "ship",
                                         "-o",           "out.pdf"};
  const auto r = tagsmith(dir, args);
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(testing_support::barcodes_read(dir.file("out.pdf"), false),
            std::vector<std::string>{"#2002"});
  const auto words = testing_support::pdf_words(dir.file("out.pdf")).at(0);
  EXPECT_NE(testing_support::find_pdf_word(words, "RIVERTON"), nullptr);
  dir.write("stock.toml", kShipping);
  // The first run wrote this file. It has to go, or the last check would find it and say nothing
  // about the refused run.
  std::filesystem::remove(dir.file("out.pdf"));
  const auto refused = tagsmith(dir, args);
  // A missing column ends with 2 here, where the columns are fixed by add.dta, but with 1 when
  // they come from a CSV file, as in the table of refusals above.
  EXPECT_EQ(refused.status.code, 2);
  EXPECT_NE(refused.err.find("stock.toml:30: [design.ship] object 4, key data: the file has no "
                             "column named \"Order\"; its columns are: line1, line2, line3, "
                             "line4, line5 (entries of add.dta have line1 to line5)"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(dir.exists("out.pdf"));
}

}  // namespace
