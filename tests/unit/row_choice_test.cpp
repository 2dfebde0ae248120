// Which rows of a CSV batch go, in what order, and what a template makes
// of them: ranges of rows and pages, the sheets a run fills, the sort in
// bounded memory, the barcode's data as the file has it, and the filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/address_rows.hpp"
#include "sheets/external_sort.hpp"
#include "sheets/ranges.hpp"
#include "sheets/run_pages.hpp"
#include "unicode/sort_keys.hpp"

namespace {

using tagsmith::sheets::Ranges;

TEST(Ranges, NumbersAndRangesFromOneArePlainDecimal) {
  const auto r = Ranges::parse("1-50,60,70-");
  ASSERT_TRUE(r);
  for (std::size_t n : {1, 2, 50, 60, 70, 71, 100000}) EXPECT_TRUE(r->contains(n)) << n;
  for (std::size_t n : {51, 59, 61, 69}) EXPECT_FALSE(r->contains(n)) << n;
  EXPECT_EQ(Ranges::parse("3")->last(), 3u);
  EXPECT_EQ(Ranges::parse("2-4")->count_up_to(3), 2u);
  EXPECT_EQ(Ranges::parse("2-4,3")->count_up_to(10), 3u);  // each number once
  for (const char* bad : {"", "0", "0-3", "4-2", "03", "1,,2", "1-2-3", "-3", "+1", "1e2", "a"}) {
    EXPECT_FALSE(Ranges::parse(bad)) << bad;
  }
  EXPECT_TRUE(Ranges().contains(123456));  // nothing given: every number
}

TEST(RunPages, TheSheetsOfARunFromItsStartingCellAndThoseChosen) {
  const struct {
    std::size_t labels;
    int start;
    const char* pages;
    std::size_t sheets, chosen_sheets, chosen_labels;
  } cases[] = {
      {12, 1, "", 2, 2, 12}, {12, 9, "", 2, 2, 12},    {13, 9, "", 3, 3, 13},
      {36, 5, "", 4, 4, 36}, {36, 1, "2-3", 4, 2, 20}, {12, 9, "1", 2, 1, 2},
      {0, 1, "", 1, 1, 0},   {12, 1, "2-", 2, 1, 2},   {12, 1, "3", 2, 0, 0},
  };
  for (const auto& c : cases) {
    const Ranges chosen = *c.pages ? *Ranges::parse(c.pages) : Ranges();
    const tagsmith::sheets::RunPages pages(c.labels, c.start, 10, chosen);
    SCOPED_TRACE(std::to_string(c.labels) + " from " + std::to_string(c.start) + " " + c.pages);
    EXPECT_EQ(pages.sheets(), c.sheets);
    EXPECT_EQ(pages.chosen_sheets(), c.chosen_sheets);
    EXPECT_EQ(pages.chosen_labels(), c.chosen_labels);
  }
}

TEST(ExternalSort, RecordsComeBackInKeyOrderEqualKeysAsTheyCameFromRunsOnDisk) {
  for (const std::size_t budget : {std::size_t{200}, std::size_t{1} << 20}) {
    SCOPED_TRACE(budget);
    tagsmith::sheets::ExternalSort sort(budget);
    std::vector<std::string> expected;
    // Keys 9 down to 0, five records each, in the order they come.
    for (int k = 9; k >= 0; --k) {
      for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(sort.add(std::string(1, static_cast<char>('0' + k)),
                             std::to_string(k) + "/" + std::to_string(n)));
      }
    }
    for (int k = 0; k <= 9; ++k) {
      for (int n = 0; n < 5; ++n) expected.push_back(std::to_string(k) + "/" + std::to_string(n));
    }
    ASSERT_TRUE(sort.finish());
    if (budget == 200) {
      EXPECT_GT(sort.runs(), 2u);
    } else {
      EXPECT_EQ(sort.runs(), 0u);
    }
    for (int pass = 0; pass < 2; ++pass) {  // as often as asked
      ASSERT_TRUE(sort.rewind());
      std::vector<std::string> got;
      std::string payload;
      while (sort.next(payload)) got.push_back(payload);
      EXPECT_EQ(got, expected);
    }
  }
}

TEST(SortKeys, NumbersByTheirValueLettersByTheAlphabet) {
  tagsmith::book::SortKeys keys;
  const std::string aby = std::string("\xC3\x85") + "by";  // Åby after Aarhus in the root order
  const std::vector<std::string> in_order = {"800", "2100",   "10623",  "Aarhus",
                                             aby,   "berlin", "Berlin", "Zagreb"};
  for (std::size_t i = 0; i + 1 < in_order.size(); ++i) {
    EXPECT_LT(keys.key(in_order[i]), keys.key(in_order[i + 1]))
        << in_order[i] << " before " << in_order[i + 1];
  }
}

TEST(TemplateFilters, CountryCodesBecomeEnglishNamesAndUpperGivesCapitals) {
  using tagsmith::book::Filter;
  using tagsmith::book::filtered;
  const struct {
    Filter filter;
    std::string in, out;
  } cases[] = {
      {Filter::country, "DK", "Denmark"},
      {Filter::country, "de", "Germany"},
      {Filter::country, " GB ", "United Kingdom"},
      {Filter::country, "US", "United States"},
      {Filter::country, "Denmark", "Denmark"},  // anything else as it is
      {Filter::country, "ZZ", "ZZ"},            // no country's code
      {Filter::country, "D1", "D1"},
      {Filter::country, "", ""},
      {Filter::upper, "S\xC3\xB8ren", "S\xC3\x98REN"},
      {Filter::upper,
       "Stra\xC3\x9F"
       "e",
       "STRASSE"},
      {Filter::upper, "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
       "\xCE\x91\xCE\x98\xCE\x89\xCE\x9D\xCE\x91"},
  };
  for (const auto& c : cases) EXPECT_EQ(filtered(c.filter, c.in), c.out) << c.in;
  const auto line = tagsmith::book::parse_template("{Zip} {Country|country}, {City|upper}");
  ASSERT_TRUE(line);
  ASSERT_EQ(line->pieces.size(), 5u);
  EXPECT_EQ(line->pieces[2].text, "Country");
  EXPECT_EQ(line->pieces[2].filter, Filter::country);
  EXPECT_EQ(line->pieces[4].text, "City");
  EXPECT_EQ(line->pieces[4].filter, Filter::upper);
}

// The rows of `text` as `settings` read them: each row's lines and data.
struct Read {
  tagsmith::book::Lines lines;
  std::string data;
};
std::vector<Read> read_rows(const std::string& text, const tagsmith::book::CsvSettings& settings) {
  std::size_t at = 0;
  tagsmith::book::AddressRows rows(
      [&text, &at](char* out, std::size_t n) {
        const std::size_t k = std::min(n, text.size() - at);
        text.copy(out, k, at);
        at += k;
        return k;
      },
      settings);
  EXPECT_TRUE(rows.start());
  std::vector<Read> out;
  tagsmith::book::Lines lines;
  std::vector<std::string> problems;
  while (rows.next(lines, problems)) out.push_back({lines, rows.data()});
  EXPECT_TRUE(problems.empty());
  return out;
}

TEST(BarcodeData, ALineOfTheTemplateIsTakenByItsNumberAndTheDataIsNeverComposed) {
  const std::string text =
      "Order,Name,Company,City\n"
      "#1001,Eva,,Berlin\n"
      "U\xCC\x88-7,Jan,ACME,Hof\n";
  tagsmith::book::CsvSettings settings;
  settings.templates = {"{Name}", "{Company}", "{City}", "{Order}", ""};
  settings.data_line = 4;
  const auto rows = read_rows(text, settings);
  ASSERT_EQ(rows.size(), 2u);
  // Line 4 of the template, whatever closes up above it.
  EXPECT_EQ(rows[0].data, "#1001");
  EXPECT_EQ(rows[0].lines, (tagsmith::book::Lines{"Eva", "Berlin", "", "", ""}));
  // U and a combining diaeresis stay two characters in the barcode.
  EXPECT_EQ(rows[1].data, "U\xCC\x88-7");
  EXPECT_EQ(rows[1].lines, (tagsmith::book::Lines{"Jan", "ACME", "Hof", "", ""}));
  // A template of its own, over any columns.
  settings.data_line = 0;
  settings.data_template = "{Order}/{City|upper}";
  EXPECT_EQ(read_rows(text, settings)[0].data, "#1001/BERLIN");
}

}  // namespace
