// The addresses of a batch, and the media a sheet job asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/label_sources.hpp"
#include "sheets/sheet_job.hpp"
#include "stock/catalog.hpp"
#include "support/example_label.hpp"
#include "support/temp_dir.hpp"

namespace tagsmith::sheets {
namespace {

// Two lookups are checked here: the media name a catalogue stock gives, and the LabelRun built
// from CSV text or from entry numbers of add.dta. A run carries its records, its header and an
// order, which holds one zero-based record index for each label to print. Problems leave the order
// empty in the bad-row case, while a warning, as for a lacking header.dta, lets the run go on.
TEST(SheetJob, TheMediaNamesThePageAsThePrintServiceKnowsIt) {
  const stock::Catalog catalog = stock::Catalog::with_file({});
  const struct {
    const char* stock;
    const char* media;
  } cases[] = {
      {"letter-2x5", "na_letter_8.5x11in"},
      {"a4-2x7", "iso_a4_210x297mm"},
      {"roll-4x6in", "custom_tagsmith_4x6in"},
      {"roll-102x152mm", "custom_tagsmith_102x152mm"},
  };
  for (const auto& c : cases) EXPECT_EQ(media_name(*catalog.find(c.stock)), c.media) << c.stock;
}

// The tests use header.dta and add.dta by bare relative names, so each needs a directory of its
// own; gtest builds a new fixture, and so a new dir, for each test.
class LabelSources : public ::testing::Test {
 protected:
  testing_support::ScopedTempDir dir;
};

TEST_F(LabelSources, EveryRowOfACsvIsALabelBeyondFortyAndAddDtaIsNotRead) {
  testing_support::write_file("header.dta", testing_support::kExampleHeaderFile);
  std::string csv = "line1,line2,line3,line4,line5\n";
  for (int n = 1; n <= 45; ++n) csv += "NAME " + std::to_string(n) + ",,,,\n";
  const LabelRun run = run_of_csv(csv, 2);
  ASSERT_EQ(run.problems, std::vector<std::string>{});
  ASSERT_EQ(run.records.size(), 45u);
  EXPECT_STREQ(run.records[44].line1, "NAME 45\n");
  EXPECT_STREQ(run.header.line1, "ACME SUPPLY CO\n");
  // Two copies of 45 rows make 90 entries. Copies of one record stand together, so entries 0 and 1
  // are both record 0, and entry 89 is the second copy of record 44 (89 / 2, rounded down).
  ASSERT_EQ(run.order.size(), 90u);
  EXPECT_EQ(run.order[0], 0);
  EXPECT_EQ(run.order[1], 0);
  EXPECT_EQ(run.order[89], 44);
  EXPECT_TRUE(run.warnings.empty());
  EXPECT_FALSE(testing_support::file_exists("add.dta"));
}

TEST_F(LabelSources, ABadRowStopsTheWholeBatch) {
  // The column line counts as row 1, so the row starting with B, which has four fields instead of
  // five, is row 3. Row 2 is good and still gets no place in the order.
  const LabelRun run = run_of_csv("line1,line2,line3,line4,line5\nA,,,,\nB,,,\n", 1);
  ASSERT_EQ(run.problems.size(), 1u);
  EXPECT_NE(run.problems[0].find("row 3"), std::string::npos) << run.problems[0];
  EXPECT_TRUE(run.order.empty());
}

TEST_F(LabelSources, TheExampleRowGivesTheExampleLabel) {
  testing_support::write_file("header.dta", testing_support::kExampleHeaderFile);
  const LabelRun run =
      run_of_csv("line1,line2,line3,line4,line5\nJOHN SMITH,45 OAK AVE,RIVERTON,,\n", 1);
  ASSERT_TRUE(run.problems.empty());
  EXPECT_EQ(label_bytes(run, 0, double_line_glyphs),
            testing_support::example_label(testing_support::kDoubleFrame));
}

TEST_F(LabelSources, EntriesAreCheckedAgainstAddDta) {
  testing_support::write_file("add.dta", testing_support::kExampleAddressFile);
  // Entry numbers count from 1 while the order counts from 0, so entry 1 in three copies becomes
  // {0, 0, 0} below.
  const LabelRun bad = run_of_entries({1, 2}, 1);
  ASSERT_EQ(bad.problems.size(), 1u);
  EXPECT_NE(bad.problems[0].find("entry 2"), std::string::npos) << bad.problems[0];
  const LabelRun good = run_of_entries({1}, 3);
  EXPECT_EQ(good.order, (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(good.warnings.size(), 1u);  // no header.dta
  EXPECT_NE(good.warnings[0].find("header.dta"), std::string::npos);
}

}  // namespace
}  // namespace tagsmith::sheets
