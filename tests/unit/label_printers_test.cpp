// Which language a queue speaks (the setting, the printer's table, what
// the queue tells), each printer's table in the stock file, and the page
// held against the paper a queue takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/paper_check.hpp"
#include "print/print_format.hpp"
#include "print/queue_settings.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith {
namespace {

// Checks the chain from what is known of a queue to what may be sent to it, using facts built by
// hand, so no printer has to be present. The first tests feed such facts to told_language and
// choose_format, which settle the language and the dpi. The next ones parse settings from strings,
// holding error messages to their exact wording. The last ones pass a queue's paper and a page to
// paper_refusal, where an empty result means the page may go. Every queue built here lists the PDF
// and raw formats, and the tests share no changing state.
DestinationFacts queue(std::string name, std::string model, std::string device_id = {}) {
  DestinationFacts f;
  f.name = std::move(name);
  f.make_and_model = std::move(model);
  f.device_id = std::move(device_id);
  f.formats = {"application/pdf", "application/vnd.cups-raw"};
  return f;
}

// PrintFormat::automatic as a result means that no label language was recognised, not that one was
// chosen. Row b shows that the long key COMMAND SET counts like CMD, and row i that a command set
// may be present and still settle nothing.
TEST(LabelPrinters, TheLanguageAQueueTellsByItsCommandSetOrModel) {
  const struct {
    DestinationFacts facts;
    PrintFormat want;
  } cases[] = {
      {queue("a", "Local Raw Printer", "MFG:Zebra Technologies;CMD:ZPL;MDL:ZD420;"),
       PrintFormat::zpl},
      {queue("b", "Generic", "MFG:Zebra;COMMAND SET:EPL2;MDL:LP2844;"), PrintFormat::epl},
      {queue("c", "Generic", "MFG:TSC;CMD:TSPL2;MDL:TE200;"), PrintFormat::tspl},
      {queue("d", "Zebra ZPL Label Printer"), PrintFormat::zpl},
      {queue("e", "Zebra EPL2 Label Printer"), PrintFormat::epl},
      {queue("f", "TSC TE210"), PrintFormat::tspl},
      // The command set comes first: a model's name may say anything.
      {queue("g", "Zebra EPL2 Label Printer", "CMD:ZPL;"), PrintFormat::zpl},
      {queue("h", "Local Raw Printer"), PrintFormat::automatic},
      {queue("i", "Epson LX-350", "MFG:EPSON;CMD:ESCPL2,BDC;MDL:LX-350;"), PrintFormat::automatic},
      // MDL is not the command set.
      {queue("j", "Generic", "MFG:Acme;MDL:ZPL-less;CMD:PCL;"), PrintFormat::automatic},
  };
  for (const auto& c : cases) EXPECT_EQ(told_language(c.facts), c.want) << c.facts.name;
}

// The rows differ in one source at a time. With the zebra queue the answer moves from zpl (told by
// the queue) to epl (its table) to pdf (the setting), so each source must override the one after
// it.
TEST(LabelPrinters, TheSettingThenThePrintersTableThenWhatTheQueueTells) {
  const DestinationFacts zebra = queue("zebra", "Zebra ZPL Label Printer");
  const DestinationFacts raw = queue("raw", "Local Raw Printer");
  const struct {
    PrintFormat setting, table;
    const DestinationFacts* facts;
    PrintFormat want;
  } cases[] = {
      {PrintFormat::automatic, PrintFormat::automatic, &zebra, PrintFormat::zpl},
      {PrintFormat::automatic, PrintFormat::epl, &zebra, PrintFormat::epl},
      {PrintFormat::pdf, PrintFormat::epl, &zebra, PrintFormat::pdf},
      {PrintFormat::tspl, PrintFormat::automatic, &raw, PrintFormat::tspl},
      // A raw queue nothing is known of keeps getting ESC/P.
      {PrintFormat::automatic, PrintFormat::automatic, &raw, PrintFormat::raw},
      {PrintFormat::automatic, PrintFormat::zpl, &raw, PrintFormat::zpl},
  };
  for (const auto& c : cases) {
    // The 0 stands for a table that gives no dpi; only the format is compared here.
    EXPECT_EQ(choose_format(c.setting, c.table, 0, *c.facts).format, c.want) << c.facts->name;
  }
}

TEST(LabelPrinters, TheResolutionIsTheTablesThenTheQueuesThen203) {
  DestinationFacts zebra = queue("zebra", "Zebra ZPL Label Printer");
  EXPECT_EQ(choose_format(PrintFormat::automatic, PrintFormat::automatic, 0, zebra).dpi, 203);
  zebra.dpi = 300;
  EXPECT_EQ(choose_format(PrintFormat::automatic, PrintFormat::automatic, 0, zebra).dpi, 300);
  // The queue still tells 300 at this point, so 600 shows that the table's value wins over it.
  EXPECT_EQ(choose_format(PrintFormat::automatic, PrintFormat::automatic, 600, zebra).dpi, 600);
  zebra.dpi = 150;  // not a print head's: the default
  EXPECT_EQ(choose_format(PrintFormat::automatic, PrintFormat::automatic, 0, zebra).dpi, 203);
}

TEST(LabelPrinters, APrintersTableGivesLanguageDpiAndLabel) {
  const QueueSettings read = parse_queue_settings(R"(
[printer.zebra]
language = "zpl"
dpi = 300
label = "4x6in"

[printer.office]
language = "pdf"

[printer.dots]
language = "escp"

[letter-2x5]
page = "letter"
)",
                                                  "stock.toml");
  ASSERT_FALSE(read.error) << read.error->message();
  // Only the three printer tables count. The stock table [letter-2x5] is passed over without an
  // error, although page is not a key a printer's table may have.
  ASSERT_EQ(read.queues.size(), 3u);
  const QueueSetting* zebra = read.find("zebra");
  ASSERT_NE(zebra, nullptr);
  EXPECT_EQ(zebra->format, PrintFormat::zpl);
  EXPECT_EQ(zebra->dpi, 300);
  // The label's size is held in points, 72 to the inch: 4 x 72 = 288 wide and 6 x 72 = 432 high.
  EXPECT_DOUBLE_EQ(zebra->label_width, 288);
  EXPECT_DOUBLE_EQ(zebra->label_height, 432);
  EXPECT_EQ(read.find("office")->format, PrintFormat::pdf);
  // The file's word "escp" is stored as PrintFormat::raw; there is no separate ESC/P value in the
  // result.
  EXPECT_EQ(read.find("dots")->format, PrintFormat::raw);
  EXPECT_EQ(read.find("nobody"), nullptr);
}

TEST(LabelPrinters, AFaultInAPrintersTableNamesFileLineTableAndKey) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"[printer.zebra]\ndpi = 204\n",
       "stock.toml:2: [printer.zebra], key dpi: must be 203, 300 or 600"},
      {"[printer.zebra]\nlanguage = \"ipl\"\n",
       "stock.toml:2: [printer.zebra], key language: must be \"zpl\", \"epl\", \"tspl\", "
       "\"escp\" or \"pdf\""},
      {"[printer.zebra]\nlabel = \"4 by 6\"\n",
       "stock.toml:2: [printer.zebra], key label: must be the label's size, as \"4x6in\" or "
       "\"102x152mm\""},
      {"[printer.zebra]\nspeed = 4\n",
       "stock.toml:2: [printer.zebra], key speed: unknown key (language, dpi and label are the "
       "keys)"},
  };
  for (const auto& c : cases) {
    const QueueSettings read = parse_queue_settings(c.text, "stock.toml");
    ASSERT_TRUE(read.error) << c.text;
    EXPECT_EQ(read.error->message(), c.want);
    // A fault leaves no queue behind, so zebra is not kept with default values in place of the bad
    // one.
    EXPECT_TRUE(read.queues.empty());
  }
}

TEST(LabelPrinters, TheStockFileTakesPrintersTablesAndRefusesABadOne) {
  const stock::StockFile good = stock::parse_stock_file(
      "[printer.zebra]\nlanguage = \"zpl\"\n\n[tiny]\npage = \"2x1in\"\nlabel = \"2x1in\"\n"
      "across = 1\ndown = 1\nleft = \"0in\"\ntop = \"0in\"\npitch_x = \"2in\"\npitch_y = "
      "\"1in\"\n",
      "stock.toml");
  ASSERT_FALSE(good.error) << good.error->message();
  // The printer's table is accepted but is not counted as a stock, which leaves tiny alone in the
  // list.
  ASSERT_EQ(good.stock.size(), 1u);
  EXPECT_EQ(good.stock[0].name, "tiny");
  // The dpi is in quotes here: a string is refused even when its digits spell an allowed value.
  const stock::StockFile bad =
      stock::parse_stock_file("[printer.zebra]\ndpi = \"203\"\n", "stock.toml");
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->message(),
            "stock.toml:2: stock [printer.zebra], key dpi: must be 203, 300 or 600");
}

// Sizes in hundredths of a millimetre.
constexpr MediaSize kLetter{21590, 21590, 27940, 27940};

// With both lists left empty the queue tells nothing about its paper, which is a case of its own
// in the tests below.
DestinationFacts with_paper(std::vector<std::string> media, std::vector<MediaSize> sizes = {}) {
  DestinationFacts f = queue("q", "Some printer");
  f.media = std::move(media);
  f.sizes = std::move(sizes);
  return f;
}

// Takes inches and stores points, so Letter becomes 612 x 792. The text in told is what a refusal
// quotes for the page, word for word.
PageToCheck page(double w_in, double h_in, std::string told, bool roll) {
  return PageToCheck{w_in * 72, h_in * 72, std::move(told), roll};
}

TEST(LabelPrinters, APageTheQueueTakesGoes) {
  const PageToCheck letter = page(8.5, 11, "8.5 x 11 in page of letter-2x5", false);
  const PageToCheck roll = page(4, 6, "4 x 6 in label of roll-4x6in", true);
  // By name, by size, by a custom range, either way round; a raw queue
  // that tells nothing takes anything.
  EXPECT_FALSE(paper_refusal(with_paper({"na_letter_8.5x11in"}), letter));
  EXPECT_FALSE(paper_refusal(with_paper({}, {kLetter}), letter));
  EXPECT_FALSE(paper_refusal(with_paper({"oe_4x6-label_4x6in"}), roll));
  // 152.4 x 101.6 mm is 6 x 4 in, so the 4 x 6 in label fits only when turned.
  EXPECT_FALSE(paper_refusal(with_paper({"om_w432h288_152.4x101.6mm"}), roll));
  // The custom_min and custom_max names work as a pair: 4 x 6 in lies between 1 x 1 and 4.09 x 39
  // in, while Letter alone would be refused.
  EXPECT_FALSE(paper_refusal(
      with_paper({"na_letter_8.5x11in", "custom_min_1x1in", "custom_max_4.09x39in"}), roll));
  // The same range given as numbers, smallest and largest width, then smallest and largest height.
  // The label's 10160 x 15240 lies within 2540 to 10388 and 2540 to 99060.
  EXPECT_FALSE(paper_refusal(with_paper({}, {MediaSize{2540, 10388, 2540, 99060}}), roll));
  EXPECT_FALSE(paper_refusal(with_paper({}), letter));
}

TEST(LabelPrinters, APageTheQueueCannotTakeIsRefusedNamingBoth) {
  // Letter is given both by name and by size, yet the message below must list it once.
  const auto letter_only = with_paper({"na_letter_8.5x11in"}, {kLetter});
  const auto refused = paper_refusal(letter_only, page(4, 6, "4 x 6 in label of roll-4x6in", true));
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused,
            "the printer q takes paper of 8.5 x 11 in, not the 4 x 6 in label of roll-4x6in; "
            "nothing was sent (--paper letter places each label on a Letter page)");
  // The sizes must appear in the refusal in this order, each in the unit of its own name, so A6
  // stays in millimetres.
  const auto labels = with_paper({"oe_4x5-label_4x5in", "na_index-4x6_4x6in", "iso_a6_105x148mm"});
  const auto sheet = paper_refusal(labels, page(8.5, 11, "8.5 x 11 in page of letter-2x5", false));
  ASSERT_TRUE(sheet);
  // No hint about --paper letter follows here, unlike for the roll label above: this page is
  // already a Letter sheet.
  EXPECT_EQ(*sheet,
            "the printer q takes paper of 4 x 5 in, 4 x 6 in and 105 x 148 mm, not the 8.5 x 11 in "
            "page of letter-2x5; nothing was sent");
  // media-ready alone says nothing of what the queue can take.
  DestinationFacts ready = with_paper({});
  ready.media_ready = {"na_letter_8.5x11in"};
  // Were the loaded Letter paper counted as all the queue takes, this label would be refused as it
  // was for letter_only.
  EXPECT_FALSE(paper_refusal(ready, page(4, 6, "4 x 6 in label of roll-4x6in", true)));
}

}  // namespace
}  // namespace tagsmith
