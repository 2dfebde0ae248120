// The label-template database through the real companion: listed, searched,
// refused with its reason, and, pointed at an empty folder, not there at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pdf_text.hpp"
#include "support/example_label.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::TempDir;

// The tests that use this folder need the glabels-data package installed on the machine that runs
// them.
constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";

// tagsmith in `dir` (also HOME), its database in `templates`.
testing_support::CommandResult tagsmith(const TempDir& dir, const std::string& templates,
                                        std::vector<std::string> args,
                                        std::vector<std::string> limits = {}) {
  // The folder is handed over in the environment, so each call picks its own database. With limits
  // given, the program is started through prlimit; the list then has to end in "--", so that
  // prlimit does not take what follows for options of its own. Without limits, prlimit is left out
  // altogether.
  testing_support::CompanionRun run{.env = {"TAGSMITH_TEMPLATES=" + templates}};
  if (!limits.empty()) {
    run.through = {"/usr/bin/prlimit"};
    run.through.insert(run.through.end(), limits.begin(), limits.end());
  }
  return testing_support::tagsmith(dir, std::move(args), run);
}

// The text with its lines joined: the listing wraps at 80 columns.
std::string flat(std::string text) {
  // A lone line break becomes a space, while a pair is kept and stepped over whole: "a\nb\n\nc"
  // becomes "a b\n\nc". Paragraphs stay apart, so a sentence searched for cannot match across two
  // of them.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    const bool paragraph = at + 1 < text.size() && text[at + 1] == '\n';
    text.replace(at, 1, paragraph ? "\n" : " ");
    at += paragraph ? 2 : 1;
  }
  return text;
}

// No line of the listing is wider than a terminal.
void fits_80_columns(const std::string& text) {
  std::size_t start = 0;
  // Measures each line up to its line break, in bytes rather than columns; text after the last
  // break is not measured.
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    start = end + 1;
  }
}

// Each test gets a fresh folder with an example header and address book, so that preview 1 has an
// address to place, and a subfolder that serves as a database without templates.
class CatalogueE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("header.dta", testing_support::kExampleHeaderFile);
    dir.write("add.dta", testing_support::kExampleAddressFile);
    std::filesystem::create_directory(dir.file("empty"));
  }
  TempDir dir;
};

TEST_F(CatalogueE2E, TheListingTellsWhatTheDatabaseHolds) {
  const auto r = tagsmith(dir, kInstalled, {"stock"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_NE(r.out.find("letter-2x5"), std::string::npos) << r.out;
  // Searched in the flattened text, as the sentence may be wrapped at any space. The number of
  // products belongs to the installed package and changes if its templates do.
  EXPECT_NE(flat(r.out).find(std::string("The label-template database in ") + kInstalled +
                             " describes 1756 products"),
            std::string::npos)
      << r.out;
}

TEST_F(CatalogueE2E, ASearchFindsByBrandPartOrDescriptionAndTellsWhatCannotBeUsed) {
  const auto r = tagsmith(dir, kInstalled, {"stock", "--search", "avery 516"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  // The whole row is compared, spacing included, so this also holds the column widths in place.
  // The search is in lower case and stops short of the part number, yet finds Avery 5160 and 5163.
  EXPECT_NE(r.out.find("avery-5160            letter    2.625x1in    3 x 10  Avery 5160: Address "
                       "Labels\n"),
            std::string::npos)
      << r.out;
  // The maker's figures, not the database's, for the stock Tagsmith has.
  EXPECT_NE(r.out.find("avery-5163"), std::string::npos);
  EXPECT_NE(r.out.find("the built-in letter-2x5 is used"), std::string::npos) << r.out;
  // Found by its description this time. A template that cannot be used is still listed, with
  // dashes for its measures and the reason in the row.
  const auto round = tagsmith(dir, kInstalled, {"stock", "--search", "Small Round"});
  EXPECT_NE(round.out.find("avery-3274.2          -         -            -       Avery 3274.2: "
                           "Small Round Labels; cannot be used: round labels: Tagsmith places "
                           "rectangular ones\n"),
            std::string::npos)
      << round.out;
}

TEST_F(CatalogueE2E, ATemplateThatCannotBeUsedIsRefusedWithItsReason) {
  const auto r =
      tagsmith(dir, kInstalled, {"preview", "1", "--stock", "Avery 3274.2", "-o", "out.pdf"});
  EXPECT_EQ(r.status.code, 2);
  EXPECT_EQ(r.err,
            "tagsmith: the stock Avery 3274.2 (avery-3274.2) cannot be used: round labels: "
            "Tagsmith places rectangular ones\n");
  // The refusal comes before any output is written, so no PDF is left behind.
  EXPECT_FALSE(dir.exists("out.pdf"));
}

TEST_F(CatalogueE2E, WithoutTheDatabaseTheStockIsTodaysAndTheListingSaysWhereItWouldBe) {
  const std::string empty = dir.file("empty");
  const auto listed = tagsmith(dir, empty, {"stock"});
  ASSERT_EQ(listed.status.code, 0) << listed.err;
  // Compares the length of the first paragraph, up to the first blank line, with and without the
  // database: the database must add nothing to it.
  EXPECT_EQ(listed.out.substr(0, listed.out.find("\n\n")).size(),
            tagsmith(dir, kInstalled, {"stock"}).out.find("\n\n"));
  EXPECT_NE(flat(listed.out)
                .find("No label-template database in " + empty +
                      ". With Debian's glabels-data package installed"),
            std::string::npos)
      << listed.out;
  fits_80_columns(listed.out);
  fits_80_columns(tagsmith(dir, kInstalled, {"stock"}).out);
  // With TAGSMITH_TEMPLATES empty, no "in no folder".
  const auto none = tagsmith(dir, "", {"stock"});
  ASSERT_EQ(none.status.code, 0) << none.err;
  EXPECT_NE(flat(none.out).find("No label-template database: TAGSMITH_TEMPLATES names no folder. "
                                "With Debian's glabels-data package installed"),
            std::string::npos)
      << none.out;
  fits_80_columns(none.out);
  // A name that only the database could supply gets the usual unknown-stock error, plus the hint
  // which package would bring it.
  const auto missing = tagsmith(dir, empty, {"preview", "1", "--stock", "Avery 5160"});
  EXPECT_EQ(missing.status.code, 2);
  EXPECT_NE(missing.err.find("there is no stock named Avery 5160"), std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("with glabels-data installed"), std::string::npos) << missing.err;
  // The built-in stock is there as ever.
  const auto sheet =
      tagsmith(dir, empty, {"preview", "1", "--stock", "letter-2x5", "-o", "out.pdf"});
  ASSERT_EQ(sheet.status.code, 0) << sheet.err;
  EXPECT_NE(testing_support::find_pdf_word(testing_support::pdf_words(dir.file("out.pdf")).at(0),
                                           "SMITH"),
            nullptr);
}

// 59 KB whose one 50 KB entity, named 3000 times, would be 150 MB expanded.
std::string entity_file() {
  // 3000 references of 5 bytes and the 50,000 bytes of the entity make 65,000 bytes before the
  // markup; expanded, the description alone would be 3000 x 50,000 = 150,000,000 bytes. Apart from
  // the entity the template is a usable one, so its stock would be there if the file were read.
  std::string refs;
  for (int i = 0; i < 3000; ++i) refs += "&big;";
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE Glabels-templates [ <!ENTITY big \"" +
         std::string(50000, 'A') +
         "\"> ]>\n<Glabels-templates>\n"
         "<Template brand=\"Evil\" part=\"1\" size=\"US-Letter\" _description=\"" +
         refs +
         "\">\n<Label-rectangle id=\"0\" width=\"4in\" height=\"2in\">"
         "<Layout nx=\"2\" ny=\"5\" x0=\"0.25in\" y0=\"0.5in\" dx=\"4in\" dy=\"2in\"/>"
         "</Label-rectangle></Template>\n</Glabels-templates>\n";
}

constexpr const char* kShopTemplate = R"(<Glabels-templates>
<Template brand="Shop" part="A1" size="US-Letter" _description="Shipping labels">
<Label-rectangle id="0" width="4in" height="2in">
<Layout nx="2" ny="5" x0="0.25in" y0="0.5in" dx="4in" dy="2in"/></Label-rectangle>
</Template></Glabels-templates>
)";

// Counts the places where part starts; a plain find could not tell a warning given once from one
// given twice.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Read in bounded time and memory, and each file that cannot be read is
// named once, for built-in stock and for a template's.
TEST_F(CatalogueE2E, ATemplateFileIsReadInBoundedTimeAndMemoryOrNamedOnce) {
  const std::string templates = dir.file("templates");
  std::filesystem::create_directory(templates);
  dir.write("templates/evil.xml", entity_file());
  // Keeps the test honest: a small file would pass the limits below without showing anything.
  ASSERT_GT(entity_file().size(), 58000u);
  dir.write("templates/shop.xml", kShopTemplate);
  dir.write("templates/broken.xml", "<Glabels-templates><Template");
  // A link whose target does not exist: the folder lists the name, but opening it fails.
  ASSERT_EQ(::symlink("nowhere.xml", dir.file("templates/gone.xml").c_str()), 0);
  // Each entry runs from the path to the line break, so the reason has to match in full with
  // nothing after it.
  const std::vector<std::string> told = {
      templates + "/evil.xml: it declares an entity (big), which template files do not use\n",
      templates + "/broken.xml: not an XML file\n",
      templates + "/gone.xml: a link to nothing\n",
  };
  // 150 MB of text, once expanded, is past either bound.
#ifdef TAGSMITH_SANITIZED
  const std::vector<std::string> limits = {};  // its shadow memory is far past any such limit
  constexpr long kPeakKb = 256L * 1024;        // and its own takes more than the program's
#else
  // 200 << 20 is 209,715,200 bytes of address space, a hard limit set on the program from outside;
  // the peak of 100 * 1024 = 102,400 KB of resident memory is checked after the run.
  const std::vector<std::string> limits = {"--as=" + std::to_string(200 << 20), "--"};
  constexpr long kPeakKb = 100L * 1024;
#endif
  // The two stocks take different paths: letter-2x5 is built in and needs no template file, while
  // Shop A1 makes the program go through the folder, bad files included.
  for (const char* stock : {"letter-2x5", "Shop A1"}) {
    SCOPED_TRACE(stock);
    const auto start = std::chrono::steady_clock::now();
    // The folder named twice: still one word a file.
    const auto r = tagsmith(dir, std::string(templates).append(":").append(templates),
                            {"preview", "1", "--stock", stock, "-o", "out.pdf"}, limits);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status.code, 0) << r.err;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_LT(r.peak_kb, kPeakKb) << "peak resident memory in KB";
    EXPECT_NE(testing_support::find_pdf_word(testing_support::pdf_words(dir.file("out.pdf")).at(0),
                                             "SMITH"),
              nullptr);
    const bool from_database = std::string(stock) == "Shop A1";
    for (const std::string& file : told) {
      // Built-in stock reads no database at all; a template's does.
      const std::size_t times = count(r.err, "tagsmith: warning: template file not read: " + file);
      // An exact count, so that a file warned of twice, once for each mention of the folder, fails
      // as surely as one passed over in silence.
      EXPECT_EQ(times, from_database ? 1u : 0u) << r.err;
    }
  }
  // The entity's stock is not there: its file was not read.
  const auto evil =
      tagsmith(dir, templates, {"preview", "1", "--stock", "evil-1", "-o", "out.pdf"}, limits);
  // Status 2, as for a name that never existed: a file that is refused adds none of its templates,
  // not even with the description left out.
  EXPECT_EQ(evil.status.code, 2) << evil.err;
  EXPECT_NE(evil.err.find("there is no stock named evil-1"), std::string::npos) << evil.err;
}

}  // namespace
