// A small web shop's own exports through the real companion: three real
// header rows, names in several scripts, orders with item rows, barcodes
// from any column, country names, and only the rows, order, pages and
// copies asked for, each checked on what is drawn (pdftotext, and the
// barcodes read back from a picture of the PDF).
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

// What one run left behind: its exit status and both of its output streams.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs in the test's directory, so plain names such as orders.csv and out.pdf refer to files
// there.
Outcome tagsmith(const TempDir& dir, std::vector<std::string> args) {
  testing_support::Command command;
  command.program = TAGSMITH_PATH;
  command.args = std::move(args);
  command.cwd = dir.path();
  const auto done = testing_support::run_command(command);
  // Death by a signal becomes 128 or more, which keeps a crash apart from the refusals, whose
  // statuses here are 1 and 2.
  return {done.status.exited ? done.status.code : 128 + done.status.signal, done.out, done.err};
}

// An empty part counts as found in any text, so a caller has to treat an empty expectation
// separately.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string page_text(const TempDir& dir, int page) {
  // The same number as first and last page limits pdftotext to one page, counted from 1. The lone
  // dash sends the text to standard output.
  const std::string n = std::to_string(page);
  return testing_support::command_output("pdftotext -f " + n + " -l " + n + " '" +
                                         dir.file("out.pdf") + "' -");
}

int pages(const TempDir& dir) {
  const std::string info = testing_support::command_output("pdfinfo '" + dir.file("out.pdf") + "'");
  const std::size_t at = info.find("Pages:");
  // The 6 is the length of "Pages:". stoi skips the padding and stops after the digits. Without
  // that line the result is -1, which matches no expected count and makes the page loops run zero
  // times.
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The words that stand for customers ("C07"), in the order the text has them.
std::vector<std::string> customers_in(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = text.find("Cust"); at != std::string::npos;
       at = text.find("Cust", at + 1)) {
    // Keeps the two characters after "Cust", so "Cust07" gives "07". The names must therefore
    // carry two digits, which twelve() sees to.
    found.push_back(text.substr(at + 4, 2));
  }
  return found;
}

const std::string kSoren = "S\xC3\xB8ren \xC3\x98rsted";
// The first name is seven bytes long, since its first letter takes two. The second export relies
// on this: it cuts at byte 7 and resumes at byte 8, past the space, to fill the two name columns.
const std::string kLukasz = "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87";
const std::string kAthina = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";        // Αθήνα
const std::string kPyotr = "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80";                 // Пётр
// The export holds the typed form, a u followed by a combining mark, and the label is checked for
// the single composed letter. The text read from the page must therefore have the two joined.
const std::string kMullerTyped = "Mu\xCC\x88ller", kMuller = "M\xC3\xBCller";  // decomposed

// One shop's file with the options that map it and the results it must give. The labels and the
// barcodes go by the same index, so both lists need the same length.
struct Export {
  const char* shop;
  std::string file;                              // the header row and the rows
  std::vector<std::string> lines;                // --line1 .. and --barcode
  // Each entry is a piece of text the page must contain. Empty template lines are simply not
  // listed.
  std::vector<std::vector<std::string>> labels;  // what each label shows, in order
  std::vector<std::string> barcodes;
  // Empty when the file has no item rows. The run must then not speak of skipping at all.
  std::string skipped;  // what the run says of the item rows
};

TEST(ShopExportsE2E, ThreeShopsExportsPrintEveryNameAsTypedWithTheOrderAsBarcode) {
  // The skipped rows are counted with the header as row 1: in the first file order #1001 is row 2
  // and its item row is row 3, #1002 is row 4, and #1003 with its item row are 5 and 6. The
  // country filter takes "DK" and "dk" alike, and --barcode accepts a bare column name as well as
  // a template in braces. Literals are split after some escapes because a hex escape would swallow
  // a following letter such as b.
  const Export exports[] = {
      {"an order export (Shipping Name, Shipping Address1...)",
       "Name,Email,Lineitem name,Shipping Name,Shipping Company,Shipping Address1,Shipping "
       "Address2,Shipping City,Shipping Zip,Shipping Province,Shipping Country\r\n"
       "#1001,s@example.com,Mug," +
           kSoren +
           ",,Vesterbrogade 1,,K\xC3\xB8"
           "benhavn V,1620,,DK\r\n"
           "#1001,,Plate,,,,,,,,\r\n"
           "#1002,e@example.com,Cup,Eleni " +
           kAthina +
           ",,Odos 5,,Athens,105 57,,GR\r\n"
           "#1003,m@example.com,Hat,Jan " +
           kMullerTyped +
           ",ACME GmbH,Hauptstr. 2,Hof 3,Berlin,10623,BE,DE\r\n"
           "#1003,,Scarf,,,,,,,,\r\n",
       {"--line1", "{Shipping Name}", "--line2", "{Shipping Company}", "--line3",
        "{Shipping Address1} {Shipping Address2}", "--line4", "{Shipping Zip} {Shipping City}",
        "--line5", "{Shipping Country|country}", "--barcode", "{Name}"},
       {{kSoren, "Vesterbrogade 1",
         "1620 K\xC3\xB8"
         "benhavn V",
         "Denmark"},
        {"Eleni " + kAthina, "Odos 5", "105 57 Athens", "Greece"},
        {"Jan " + kMuller, "ACME GmbH", "Hauptstr. 2 Hof 3", "10623 Berlin", "Germany"}},
       {"#1001", "#1002", "#1003"},
       "skipped 2 rows with no address (every address line empty): rows 3, 6"},
      {"a customer/order export (shipping_first_name...)",
       "order_id,shipping_first_name,shipping_last_name,shipping_company,shipping_address_1,"
       "shipping_address_2,shipping_city,shipping_postcode,shipping_country\n"
       "5012," +
           kLukasz.substr(0, 7) + "," + kLukasz.substr(8) +
           ",,ul. D\xC5\x82uga 5,,Gda\xC5\x84sk,80-827,PL\n"
           "5013," +
           kPyotr + ",Ivanov,,ul. Lenina 1,kv. 4,Moskva,101000,RU\n",
       {"--line1", "{shipping_first_name} {shipping_last_name}", "--line2", "{shipping_company}",
        "--line3", "{shipping_address_1}", "--line4", "{shipping_address_2}", "--line5",
        "{shipping_postcode} {shipping_city} {shipping_country|upper}", "--barcode", "order_id"},
       {{kLukasz, "ul. D\xC5\x82uga 5", "80-827 Gda\xC5\x84sk PL"},
        {kPyotr + " Ivanov", "ul. Lenina 1", "kv. 4", "101000 Moskva RU"}},
       {"5012", "5013"},
       ""},
      {"a marketplace's tab-separated report (order-id, recipient-name, ship-address-1..3)",
       "order-id\torder-item-id\trecipient-name\tship-address-1\tship-address-2\tship-address-3\t"
       "ship-city\tship-postal-code\tship-country\n"
       "114-3941689-8772232\t1\t" +
           kSoren +
           "\tc/o Hansen\tN\xC3\xB8rregade 7\t2. sal\tAarhus\t8000\tdk\n"
           "114-3941689-8772232\t2\t\t\t\t\t\t\t\n",
       {"--line1", "{recipient-name}", "--line2", "{ship-address-1}", "--line3",
        "{ship-address-2} {ship-address-3}", "--line4", "{ship-postal-code} {ship-city}", "--line5",
        "{ship-country|country}", "--barcode", "{order-id}"},
       {{kSoren, "c/o Hansen", "N\xC3\xB8rregade 7 2. sal", "8000 Aarhus", "Denmark"}},
       {"114-3941689-8772232"},
       "skipped 1 row with no address (every address line empty): row 3"},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.shop);
    // A new directory for each shop, so no out.pdf from an earlier one can satisfy the checks.
    TempDir dir;
    dir.write("header.dta", "ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\n\n\n");
    dir.write("orders.csv", e.file);
    // No option names the separator or the line ending, so the program has to tell commas from
    // tabs, and CRLF from LF, by itself.
    std::vector<std::string> args = {"preview",  "--csv",    "orders.csv", "--stock", "roll-4x6in",
                                     "--layout", "shipping", "-o",         "out.pdf"};
    args.insert(args.end(), e.lines.begin(), e.lines.end());
    const Outcome r = tagsmith(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The roll gives a page to each label, so the page count proves that item rows made no labels.
    // It has to hold before the loop reads the pages by index.
    ASSERT_EQ(pages(dir), static_cast<int>(e.labels.size()));
    for (std::size_t i = 0; i < e.labels.size(); ++i) {
      const std::string text = page_text(dir, static_cast<int>(i) + 1);
      for (const std::string& line : e.labels[i])
        EXPECT_TRUE(has(text, line)) << line << "\n" << text;
      // The barcode is compared whole, unlike the lines above, so extra characters in it fail the
      // test.
      EXPECT_EQ(testing_support::barcode_on_page(dir.file("out.pdf"), static_cast<int>(i) + 1,
                                                 BarcodeReader::zbar),
                e.barcodes[i]);
    }
    if (e.skipped.empty()) {
      EXPECT_FALSE(has(r.err, "skipped")) << r.err;
    } else {
      EXPECT_TRUE(has(r.err, "tagsmith: " + e.skipped + "\n")) << r.err;
    }
  }
}

// The issue's shop: the order number on line 4 of the template, and a
// company on line 2 for one customer only.
const std::string kBerlin =
    "Name,Shipping Name,Shipping Company,Shipping Address1,Shipping City,Shipping Zip\n"
    "#1001,Eva Berg,,1 Lake Rd,Berlin,10623\n"
    "#1003,Jan Hof,ACME GmbH,2 Hauptstr,Berlin,10115\n";

TEST(ShopExportsE2E, BarcodeLineCountsTheTemplatesLinesNotTheClosedUpOnes) {
  const struct {
    const char* line;
    std::vector<std::string> templates;
  } cases[] = {
      {"4",
       {"--line1", "{Shipping Name}", "--line2", "{Shipping Company}", "--line3",
        "{Shipping Address1}", "--line4", "{Name}", "--line5", "{Shipping Zip} {Shipping City}"}},
      {"5",
       {"--line1", "{Shipping Name}", "--line2", "{Shipping Company}", "--line3",
        "{Shipping Address1}", "--line4", "{Shipping Zip} {Shipping City}", "--line5", "{Name}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--barcode-line ") + c.line);
    TempDir dir;
    dir.write("orders.csv", kBerlin);
    std::vector<std::string> args = {"preview",    "--csv",    "orders.csv", "--stock",
                                     "roll-4x6in", "--layout", "shipping",   "--barcode-line",
                                     c.line,       "-o",       "out.pdf"};
    args.insert(args.end(), c.templates.begin(), c.templates.end());
    const Outcome r = tagsmith(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const char* orders[] = {"#1001", "#1003"};
    for (int page = 1; page <= 2; ++page) {
      EXPECT_EQ(testing_support::barcode_on_page(dir.file("out.pdf"), page, BarcodeReader::zbar),
                orders[page - 1]);
      const std::string text = page_text(dir, page);
      // The address keeps its other lines; the order number is printed once, under the bars.
      EXPECT_TRUE(has(text, "Berlin")) << text;
      // First and last position agree when the number does not occur twice, so it cannot stand
      // both in the address and under the bars.
      EXPECT_EQ(text.find(orders[page - 1]), text.rfind(orders[page - 1])) << text;
    }
    // The second page belongs to #1003, the customer who has a company. Its line must survive
    // taking the order number out of the address.
    EXPECT_TRUE(has(page_text(dir, 2), "ACME GmbH"));
  }
}

TEST(ShopExportsE2E, AMappingInTheStockFileHoldsItsBarcode) {
  TempDir dir;
  dir.write("orders.csv", kBerlin);
  // The mapping takes the place of the --line options, which this test does not pass. Its barcode
  // mixes fixed text with a column, so the bars must read "Order #1003" and not the bare number.
  dir.write("stock.toml",
            "[map.shop]\n"
            "line1 = \"{Shipping Name}\"\n"
            "line2 = \"{Shipping Company}\"\n"
            "line3 = \"{Shipping Address1}\"\n"
            "line4 = \"{Shipping Zip} {Shipping City}\"\n"
            "barcode = \"Order {Name}\"\n");
  Outcome r = tagsmith(
      dir, {"preview", "--csv", "orders.csv", "--map", "shop", "--stock-file", "stock.toml",
            "--stock", "roll-4x6in", "--layout", "shipping", "-o", "out.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::barcode_on_page(dir.file("out.pdf"), 2, BarcodeReader::zbar),
            "Order #1003");
  // The command line's barcode wins over the mapping's.
  r = tagsmith(dir, {"preview", "--csv", "orders.csv", "--map", "shop", "--stock-file",
                     "stock.toml", "--stock", "roll-4x6in", "--layout", "shipping", "--barcode",
                     "{Shipping Zip}", "-o", "out.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::barcode_on_page(dir.file("out.pdf"), 2, BarcodeReader::zbar), "10115");
  // A column the file has not got is refused, naming it.
  r = tagsmith(dir, {"preview", "--csv", "orders.csv", "--map", "shop", "--stock-file",
                     "stock.toml", "--stock", "roll-4x6in", "--layout", "shipping", "--barcode",
                     "{Order}", "-o", "out.pdf"});
  EXPECT_EQ(r.status, 1);
  // Checks just the start of the column list: the message must name the unknown column and show
  // what the file offers instead.
  EXPECT_TRUE(has(r.err,
                  "the first row names no column \"Order\" for the barcodes; its columns "
                  "are: Name, Shipping Name"))
      << r.err;
}

// Twelve customers, Cust01 to Cust12, postcodes falling as they go, one of
// them with an address and no name (row 5) and an item row after row 9.
std::string twelve() {
  // The templates in on_stock leave the Order column out, so a row with nothing but an order
  // number counts as one without an address.
  std::string csv = "Order,Name,Street,Zip\n";
  for (int n = 1; n <= 12; ++n) {
    const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
    csv += "#" + nn + ",";
    if (n != 4) csv += "Cust" + nn;
    // The postcodes run from 1900 down to 800 and so change from four digits to three. Sorted as
    // characters, 1000 would come before 800, which is what exposes a sort that ignores their
    // value.
    csv += "," + nn + " Lake Rd," + std::to_string(2000 - n * 100) + "\n";
    // With the header as row 1 this is row 11 of the file, and data row 10. It brings the data
    // rows to 13 for 12 customers, a number the refusals below quote.
    if (n == 9) csv += "#09,,,\n";
  }
  return csv;
}

// The common preview command for shop.csv, with the case's own options added at the end. It names
// out.pdf as the output even for dry runs and refusals, so those tests can check that the file was
// not made.
std::vector<std::string> on_stock(const std::string& stock, std::vector<std::string> more) {
  std::vector<std::string> args = {"preview",  "--csv",   "shop.csv", "--stock", stock,
                                   "--layout", "address", "--line1",  "{Name}",  "--line2",
                                   "{Street}", "--line3", "{Zip}",    "-o",      "out.pdf"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The customers of each page, in order.
std::vector<std::vector<std::string>> drawn(const TempDir& dir) {
  std::vector<std::vector<std::string>> out;
  // A page whose customer has no name gives an empty list and not a missing one, so the positions
  // still match the page numbers.
  for (int p = 1; p <= pages(dir); ++p) out.push_back(customers_in(page_text(dir, p)));
  return out;
}

using Pages = std::vector<std::vector<std::string>>;

TEST(ShopExportsE2E, RowsSortPagesAndCollateChooseWhatIsDrawn) {
  TempDir dir;
  dir.write("shop.csv", twelve());
  // The --sort case also fixes the order of the two steps: --rows picks by place in the file, and
  // the sort follows. Data rows 8 to 13 are customers 08, 09, the item row, 10, 11 and 12, which
  // by rising postcode become 12, 11, 10, 09, 08. Sorting first would have left other customers at
  // places 8 to 13.
  const struct {
    const char* what;
    std::vector<std::string> args;
    Pages pages;
  } cases[] = {
      // Data rows, the header row not counted; the row with no name is drawn (its street shows).
      // Data row 11 is Cust10: the item row (data row 10) is counted, and skipped.
      {"--rows", on_stock("roll-4x6in", {"--rows", "2-3,11"}), {{"02"}, {"03"}, {"10"}}},
      // Postcodes 1900 down to 800: by their value, not their characters.
      {"--sort",
       on_stock("roll-4x6in", {"--sort", "{Zip}", "--rows", "8-13"}),
       {{"12"}, {"11"}, {"10"}, {"09"}, {"08"}}},
      {"--copies",
       on_stock("roll-4x6in", {"--rows", "1-3", "--copies", "2"}),
       {{"01"}, {"01"}, {"02"}, {"02"}, {"03"}, {"03"}}},
      {"--collate",
       on_stock("roll-4x6in", {"--rows", "1-3", "--copies", "2", "--collate"}),
       {{"01"}, {"02"}, {"03"}, {"01"}, {"02"}, {"03"}}},
      // 12 labels on sheets of 10: the second sheet holds the last two rows. From
      // cell 9, the first holds two and the second the other ten (04 has no name).
      {"--pages", on_stock("letter-2x5", {"--pages", "2"}), {{"11", "12"}}},
      {"--pages and --start",
       on_stock("letter-2x5", {"--pages", "2-", "--start", "9"}),
       {{"03", "05", "06", "07", "08", "09", "10", "11", "12"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = tagsmith(dir, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the number of pages, the customers on each and their order in one step. The cases
    // share a directory, and each run replaces the PDF of the one before.
    EXPECT_EQ(drawn(dir), c.pages);
  }
  // Row 5 (Order #04) has no name and is drawn all the same; the item row is skipped and told.
  const Outcome all = tagsmith(dir, on_stock("roll-4x6in", {}));
  ASSERT_EQ(all.status, 0) << all.err;
  // 13 data rows less the item row.
  EXPECT_EQ(pages(dir), 12);
  EXPECT_TRUE(has(page_text(dir, 4), "04 Lake Rd"));
  // This message counts the header and --rows does not: the same item row is row 11 here and data
  // row 10 there.
  EXPECT_TRUE(has(all.err,
                  "tagsmith: skipped 1 row with no address (every address line empty): "
                  "row 11\n"))
      << all.err;
}

TEST(ShopExportsE2E, ADryRunSaysWhatItWouldMakeAndWritesNothing) {
  TempDir dir;
  dir.write("shop.csv", twelve());
  // The sheet counts include the cells that --start leaves empty: 36 labels from cell 5 use 4 + 36
  // = 40 cells, or four sheets. With --pages 2-3 the 36 labels make sheets of 10, 10, 10 and 6,
  // and the middle two hold 20. Without stock there are no sheets, so the last case counts jobs.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {on_stock("letter-2x5", {"--dry-run"}),
       "Dry run: 12 labels on 2 sheets of letter-2x5; nothing was printed or written.\n"},
      {on_stock("letter-2x5", {"--dry-run", "--copies", "3", "--start", "5"}),
       "Dry run: 36 labels on 4 sheets of letter-2x5; nothing was printed or written.\n"},
      {on_stock("letter-2x5", {"--dry-run", "--copies", "3", "--pages", "2-3"}),
       "Dry run: 20 labels on 2 sheets of letter-2x5 (--pages 2-3 of 4 sheets); nothing was "
       "printed or written.\n"},
      {{"print", "--csv", "shop.csv", "--line1", "{Name}", "--line2", "{Street}", "--dry-run",
        "--rows", "1-5"},
       "Dry run: 5 labels, each a job of its own; nothing was printed or written.\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = tagsmith(dir, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The summary must be the whole of standard output. The notice about the skipped item row
    // therefore has to go elsewhere.
    EXPECT_EQ(r.out, c.said);
    EXPECT_FALSE(dir.exists("out.pdf"));
  }
  // A bad row is found by a dry run as by a real one.
  dir.write("bad.csv", "Order,Name,Street,Zip\n#1,Ann,1 Rd\n");
  const Outcome bad = tagsmith(dir, {"print", "--csv", "bad.csv", "--stock", "letter-2x5",
                                     "--line1", "{Name}", "--dry-run"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(has(bad.err, "row 2: 3 fields; a row holds one for each of the 4 fields")) << bad.err;
  // A failed dry run must not print a summary as well, or a script reading standard output could
  // take it for a success.
  EXPECT_TRUE(bad.out.empty()) << bad.out;
}

TEST(ShopExportsE2E, WrongUsesOfTheRowAndPageOptionsAreRefused) {
  TempDir dir;
  // Both the CSV and the address book are present and sound, so each refusal below comes from the
  // options and not from a missing file.
  dir.write("shop.csv", twelve());
  dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON WY 82501\r\n\r\n\r\n");
  // Status 2 goes with options that are malformed, do not belong together or ask for a sheet
  // beyond the run's last. That includes --pages 3, although it takes counting the run's two
  // sheets to see it. Status 1 goes with the two cases where the option is well formed but the CSV
  // lacks what it names: rows 40-50 and a Postcode column.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string told;
  } cases[] = {
      {{"print", "1", "--start", "3"}, 2, "--start is a cell of a sheet: give --stock NAME"},
      {{"preview", "1", "--start", "3", "-o", "out.pdf"}, 2, "--start is a cell of a sheet"},
      {{"print", "--csv", "shop.csv", "--line1", "{Name}", "--pages", "2"},
       2,
       "--pages chooses sheets of a run on stock"},
      {on_stock("letter-2x5", {"--pages", "3"}), 2,
       "--pages 3: the run makes 2 sheets of letter-2x5"},
      {on_stock("letter-2x5", {"--rows", "0-4"}), 2,
       "--rows takes numbers from 1 and ranges of them, as 1-50,60 or 3-: not 0-4"},
      {on_stock("letter-2x5", {"--rows", "4-2"}), 2, "not 4-2"},
      {on_stock("letter-2x5", {"--rows", "40-50"}), 1,
       "--rows 40-50 holds none of the file's 13 rows under its header"},
      {on_stock("letter-2x5", {"--sort", "{Postcode}"}), 1,
       "the file has no column named \"Postcode\" (--sort)"},
      {{"preview", "1", "--sort", "{Zip}", "--stock", "letter-2x5", "-o", "out.pdf"},
       2,
       "--rows and --sort choose rows of --csv FILE"},
  };
  for (const auto& c : cases) {
    const Outcome r = tagsmith(dir, c.args);
    // The expected message is printed on failure to tell which case it was, as this loop sets no
    // trace.
    EXPECT_EQ(r.status, c.status) << c.told << "\n" << r.err;
    EXPECT_TRUE(has(r.err, c.told)) << r.err;
    EXPECT_FALSE(dir.exists("out.pdf"));
  }
}

TEST(ShopExportsE2E, APreviewWithCopiesDrawsEveryCopy) {
  TempDir dir;
  dir.write("add.dta", "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON WY 82501\r\n\r\n\r\n");
  // No stock is named here, so the three copies must come out as three pages of the PDF.
  const Outcome r = tagsmith(dir, {"preview", "1", "--copies", "3", "-o", "out.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pages(dir), 3);
  for (int p = 1; p <= 3; ++p) EXPECT_TRUE(has(page_text(dir, p), "JOHN SMITH")) << p;
  // Entries of the address book in sets too.
  dir.write("add.dta", "ANN\r\n1 RD\r\nTOWN\r\n\r\n\r\nBOB\r\n2 RD\r\nTOWN\r\n\r\n\r\n");
  for (const bool collate : {false, true}) {
    std::vector<std::string> args = {"preview", "1",          "2",  "--copies", "2",
                                     "--stock", "roll-4x6in", "-o", "out.pdf"};
    if (collate) args.emplace_back("--collate");
    const Outcome sets = tagsmith(dir, args);
    ASSERT_EQ(sets.status, 0) << sets.err;
    std::vector<std::string> order;
    // A page without ANN is taken for BOB's. Two entries in two copies must give four letters, so
    // a missing or extra page fails the comparison too.
    for (int p = 1; p <= pages(dir); ++p)
      order.push_back(has(page_text(dir, p), "ANN") ? "A" : "B");
    // Collated, the entries come as complete sets, A B A B. Otherwise the copies of one entry stay
    // together, A A B B.
    EXPECT_EQ(order, collate ? (std::vector<std::string>{"A", "B", "A", "B"})
                             : (std::vector<std::string>{"A", "A", "B", "B"}));
  }
}

}  // namespace
