// The label-template database: its lengths and templates read, aliases
// followed, what cannot be used told; and the installed database (Debian's
// glabels-data) as stock, behind the built-in and the user's.
#include <gtest/gtest.h>

#include <string>

#include "stock/catalog.hpp"
#include "stock/templates.hpp"

namespace tagsmith::stock {
namespace {

// Checks how label templates in XML become stock with figures in points, and which stock a name
// finds. The first tests parse small XML texts into a TemplateDb, where aliases are resolved once
// the templates are in, unusable templates stay with their reason, and unreadable files leave a
// problem. The later ones load the installed database into a Catalog, where built-in stock and the
// user's own are found ahead of a template. Names are compared as keys made by stock_key, so brand
// and part can be spelt in several ways.
constexpr double kIn = 72;
constexpr double kMm = 72 / 25.4;
// The tests on the installed database read this directory, so they fail on a machine without it.
constexpr const char* kInstalled = "/usr/share/libglabels-3.0/templates";

// Here a bare number is taken as points, where parse_length refuses one. A pica is 12 pt, so 2pc
// is 24, and 1e999 is refused as it overflows a double.
TEST(TemplateLength, ANumberWithItsUnitAndPointsWithoutOne) {
  const struct {
    const char* text;
    std::optional<double> points;
  } cases[] = {
      {"2.625in", 2.625 * kIn},
      {"38.1mm", 38.1 * kMm},
      {"181.4", 181.4},
      {"9pt", 9},
      {"1.5cm", 15 * kMm},
      {"2pc", 24},
      {"0", 0},
      {"", std::nullopt},
      {"in", std::nullopt},
      {"3 furlongs", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = template_length(c.text);
    // Once both sides agree on having a value, the check on got also covers the dereference of
    // c.points.
    ASSERT_EQ(got.has_value(), c.points.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.points, 1e-9);
    }
  }
}

TEST(StockKey, BrandAndPartInAnySpellingAreOneName) {
  EXPECT_EQ(stock_key("Avery 5160"), "avery-5160");
  EXPECT_EQ(stock_key("avery-5160"), "avery-5160");
  // Capitals are lowered, outer spaces dropped, and a run of underscores becomes a single dash.
  EXPECT_EQ(stock_key("  AVERY__5160 "), "avery-5160");
  EXPECT_EQ(stock_key("Brother DK-11201"), "brother-dk-11201");
}

// Seven templates, one for each outcome: A1 is a plain grid, A1-bis an alias of it and W1 a page
// with its own size, all usable. Z9 names a template that is not there, R1 is round, G2 has two
// grids and O1 runs off the page. Tests below count on these numbers, so a template added here
// changes them.
const char* const kFixture = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Shop" part="A1" size="A4" _description="Address labels">
    <Label-rectangle id="0" width="63.5mm" height="38.1mm" round="2mm">
      <Layout nx="3" ny="7" x0="7.2mm" y0="15.1mm" dx="66mm" dy="38.1mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Shop" part="A1-bis" equiv="A1"/>
  <Template brand="Shop" part="Z9" equiv="nowhere"/>
  <Template brand="Shop" part="R1" size="US-Letter" _description="Round">
    <Label-round id="0" radius="1in"><Layout nx="3" ny="4" x0="0" y0="0" dx="2in" dy="2in"/></Label-round>
  </Template>
  <Template brand="Shop" part="G2" size="US-Letter" _description="Two grids">
    <Label-rectangle id="0" width="1in" height="1in">
      <Layout nx="2" ny="2" x0="0" y0="0" dx="1in" dy="1in"/>
      <Layout nx="2" ny="2" x0="4in" y0="0" dx="1in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Shop" part="W1" size="Other" width="4in" height="6in" _description="Wide">
    <Label-rectangle id="0" width="288" height="432">
      <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Shop" part="O1" size="US-Letter" _description="Off the page">
    <Label-rectangle id="0" width="4in" height="1in">
      <Layout nx="3" ny="1" x0="0" y0="0" dx="4in" dy="1in"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

// Builds a fresh database for each caller, so a test may change its own.
TemplateDb fixture() {
  TemplateDb db;
  // Only the two paper names used in the fixture are known; W1 has size Other and brings its own
  // width and height.
  const PaperSizes papers{{"A4", {210 * kMm, 297 * kMm}}, {"US-Letter", {612, 792}}};
  parse_templates(kFixture, "shop.template", papers, db);
  // Comes after parsing, because an alias takes its stock from another template, which must be in
  // the database by then.
  resolve_aliases(db);
  return db;
}

TEST(Templates, ARectangularGridIsStockInPointsFromItsOwnFigures) {
  const TemplateDb db = fixture();
  const Template* t = db.find("Shop A1");
  ASSERT_NE(t, nullptr);
  // An unusable template is still found, so a pointer alone does not prove there is stock; the
  // reason is printed if there is none.
  ASSERT_TRUE(t->stock) << t->refused;
  const Stock& s = *t->stock;
  EXPECT_EQ(s.name, "shop-a1");
  EXPECT_EQ(t->description, "Address labels");
  EXPECT_NEAR(s.page.width, 210 * kMm, 1e-9);
  EXPECT_NEAR(s.label.width, 63.5 * kMm, 1e-9);
  EXPECT_NEAR(s.label.height, 38.1 * kMm, 1e-9);
  EXPECT_EQ(s.across, 3);
  EXPECT_EQ(s.down, 7);
  EXPECT_NEAR(s.left, 7.2 * kMm, 1e-9);
  EXPECT_NEAR(s.top, 15.1 * kMm, 1e-9);
  // The pitch runs from one label's left edge to the next one's, so 66 mm leaves a gap of 2.5 mm
  // between labels 63.5 mm wide.
  EXPECT_NEAR(s.pitch_x, 66 * kMm, 1e-9);
  EXPECT_EQ(s.page_text, "a4");
  EXPECT_EQ(s.label_text, "2.5x1.5in");  // 63.5 x 38.1 mm
  // A page of its own size; a single label needs no pitch.
  const Template* w = db.find("shop-w1");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->stock) << w->refused;
  EXPECT_NEAR(w->stock->page.height, 6 * kIn, 1e-9);
  EXPECT_EQ(w->stock->label_text, "4x6in");
}

TEST(Templates, AnAliasTakesTheStockOfTheTemplateItNamesUnderItsOwnName) {
  const TemplateDb db = fixture();
  const Template* alias = db.find("Shop A1-bis");
  ASSERT_NE(alias, nullptr);
  ASSERT_TRUE(alias->stock);
  // Only the name is the alias's own; the figures and the description come from A1.
  EXPECT_EQ(alias->stock->name, "shop-a1-bis");
  EXPECT_NEAR(alias->stock->left, 7.2 * kMm, 1e-9);
  EXPECT_EQ(alias->description, "Address labels");
}

TEST(Templates, WhatCannotBeUsedIsKeptWithTheReason) {
  const TemplateDb db = fixture();
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"shop-r1", "round labels: Tagsmith places rectangular ones"},
      {"shop-g2", "its labels lie in 2 grids on the sheet: Tagsmith places one grid"},
      {"shop-z9", "it is the same as Shop nowhere, which the database does not describe"},
      {"shop-o1",
       "its figures do not fit: the 3rd label across ends at 12in, beyond the page's right "
       "edge at 8.5in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Template* t = db.find(c.name);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->stock);
    EXPECT_EQ(t->refused, c.reason);
  }
  // A1, its alias A1-bis and W1; the other four of the seven are kept but do not count.
  EXPECT_EQ(db.usable(), 3);
}

TEST(Templates, ALaterFileReplacesATemplateOfTheSameName) {
  TemplateDb db = fixture();
  // SHOP a1 gives the same key as Shop A1, so this template meets the one already there. Its
  // layout has no dx or dy, being a single label.
  parse_templates(R"(<Glabels-templates><Template brand="SHOP" part="a1" size="US-Letter">
    <Label-rectangle id="0" width="1in" height="1in"><Layout nx="1" ny="1" x0="1in" y0="1in"/>
    </Label-rectangle></Template></Glabels-templates>)",
                  "mine.template", {{"US-Letter", {612, 792}}}, db);
  const Template* t = db.find("shop-a1");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->file, "mine.template");
  // Still seven: the template took the old one's place and was not added beside it.
  EXPECT_EQ(db.templates.size(), 7u);
}

TEST(Templates, AFileThatIsNotXmlIsAProblemNotAStop) {
  TemplateDb db;
  // The text breaks off inside a tag. The parser is expected to note this in problems and return,
  // so that other files can still be read.
  parse_templates("<Glabels-templates><Template", "broken.xml", {}, db);
  ASSERT_EQ(db.problems.size(), 1u);
  EXPECT_EQ(db.problems[0], "broken.xml: not an XML file");
}

// glabels' files declare no entities; a file that does is not read, so that
// none is ever expanded (one 50 KB entity named 3000 times is 150 MB).
TEST(Templates, AFileThatDeclaresEntitiesIsNotRead) {
  // This closes the Template and Glabels-templates elements too, so each text put in front of it
  // has to open both and leave them open.
  const std::string geometry = R"(<Label-rectangle id="0" width="1in" height="1in">
    <Layout nx="1" ny="1" x0="1in" y0="1in"/></Label-rectangle></Template></Glabels-templates>)";
  // Three ways to declare an entity: a general one used in an attribute, a parameter one whose
  // text declares another, and one that is never used. The declaration alone is enough for
  // refusal, and the message names the entity declared in the doctype itself, p and not x.
  const struct {
    const char* file;
    std::string xml;
    const char* told;
  } cases[] = {
      {"general.xml",
       R"(<!DOCTYPE Glabels-templates [<!ENTITY big "AAAA">]><Glabels-templates>)"
       R"(<Template brand="SHOP" part="b&big;" size="US-Letter">)" +
           geometry,
       "general.xml: it declares an entity (big), which template files do not use"},
      {"parameter.xml",
       R"(<!DOCTYPE Glabels-templates [<!ENTITY % p "<!ENTITY x 'y'>"> %p;]>)"
       R"(<Glabels-templates><Template brand="SHOP" part="b" size="US-Letter">)" +
           geometry,
       "parameter.xml: it declares an entity (p), which template files do not use"},
      {"unused.xml",
       R"(<!DOCTYPE Glabels-templates [<!ENTITY big "AAAA">]><Glabels-templates>)"
       R"(<Template brand="SHOP" part="b" size="US-Letter">)" +
           geometry,
       "unused.xml: it declares an entity (big), which template files do not use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new database for each case, so that exactly one problem can be expected.
    TemplateDb db;
    parse_templates(c.xml, c.file, {{"US-Letter", {612, 792}}}, db);
    EXPECT_TRUE(db.templates.empty());
    ASSERT_EQ(db.problems.size(), 1u);
    EXPECT_EQ(db.problems[0], c.told);
  }
  // A doctype without entities, and the predefined ones, are read as ever.
  TemplateDb db;
  parse_templates(R"(<!DOCTYPE Glabels-templates><Glabels-templates>)"
                  R"(<Template brand="SHOP" part="b" size="US-Letter" _description="A &amp; B">)" +
                      geometry,
                  "plain.xml", {{"US-Letter", {612, 792}}}, db);
  EXPECT_TRUE(db.problems.empty());
  ASSERT_NE(db.find("shop-b"), nullptr);
  EXPECT_EQ(db.find("shop-b")->description, "A & B");
}

// The installed database, as Debian's glabels-data ships it.
class InstalledDatabase : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so the database is loaded again each
  // time. The empty first argument means no stock of the user's.
  const Catalog catalog = Catalog::with_templates({}, load_templates({kInstalled}));
};

TEST_F(InstalledDatabase, Avery5160ByBrandAndPartAndByItsAliases) {
  // An absent database fails the test with this hint instead of letting it pass unnoticed.
  ASSERT_FALSE(catalog.templates().empty()) << "glabels-data is a test dependency";
  // Avery's figures for 5160: 2 5/8 x 1 in, 3 x 10, margins 5/32 and 1/2 in.
  for (const char* name : {"Avery 5160", "avery-5160", "AVERY 8160", "avery-5960"}) {
    SCOPED_TRACE(name);
    const Stock* s = catalog.find(name);
    ASSERT_NE(s, nullptr);
    // Each alias answers under its own key, though the figures are the same for all four names.
    EXPECT_EQ(s->name, stock_key(name));
    EXPECT_NEAR(s->page.width, 8.5 * kIn, 1e-6);
    EXPECT_NEAR(s->page.height, 11 * kIn, 1e-6);
    EXPECT_NEAR(s->label.width, 2.625 * kIn, 1e-6);
    EXPECT_NEAR(s->label.height, 1 * kIn, 1e-6);
    EXPECT_EQ(s->across, 3);
    EXPECT_EQ(s->down, 10);
    EXPECT_NEAR(s->left, 5.0 / 32 * kIn, 1e-6);
    EXPECT_NEAR(s->top, 0.5 * kIn, 1e-6);
    // The label's 2.625 in plus a gap of 5/32 in. Across the sheet that makes 2 x 5/32 + 3 x 2.625
    // + 2 x 5/32 = 8.5 in.
    EXPECT_NEAR(s->pitch_x, 2.78125 * kIn, 1e-6);
    EXPECT_NEAR(s->pitch_y, 1 * kIn, 1e-6);
  }
}

TEST_F(InstalledDatabase, TheBuiltInWinsWhereTheDatabaseDiffersFromTheMaker) {
  // Avery publishes 5/32 in side margins for 5163 (5/32 + 4 + 3/16 + 4 +
  // 5/32 = 8.5); the database has 0.1625 in.
  const Template* t = catalog.find_template("Avery 5163");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->stock);
  // 0.1625 in is 11.7 pt against the built-in's 11.25 pt, far enough apart to tell which one was
  // returned.
  EXPECT_NEAR(t->stock->left, 0.1625 * kIn, 1e-6);
  const Stock* s = catalog.find("Avery 5163");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "letter-2x5");
  EXPECT_NEAR(s->left, 5.0 / 32 * kIn, 1e-9);
  // L7163 is 7163 there, at 9.5 pt from the edge (Avery: 4.65 mm) and a
  // pitch of 103 mm (Avery: 101.6 mm).
  const Template* a4 = catalog.find_template("Avery 7163");
  ASSERT_NE(a4, nullptr);
  ASSERT_TRUE(a4->stock);
  EXPECT_NEAR(a4->stock->left, 9.5, 1e-6);
  // Three names for one built-in stock, among them 7163, which the database also describes with
  // other figures.
  for (const char* name : {"Avery L7163", "Avery 7163", "Avery J8163"}) {
    const Stock* builtin = catalog.find(name);
    ASSERT_NE(builtin, nullptr) << name;
    EXPECT_EQ(builtin->name, "a4-2x7") << name;
    EXPECT_NEAR(builtin->left, 4.65 * kMm, 1e-9);
    EXPECT_NEAR(builtin->pitch_x, 101.6 * kMm, 1e-9);
  }
}

TEST_F(InstalledDatabase, TheUsersStockOfATemplatesNameWinsOverIt) {
  StockFile file;
  Stock own;
  // Written as the key, the form in which a search for Avery 5160 arrives.
  own.name = "avery-5160";
  own.page = {612, 792};
  own.label = {2.625 * kIn, 1 * kIn};
  own.across = 3;
  own.down = 10;
  // Unlike the template's 5/32 in, so the left margin shows whose stock was found. The row still
  // fits the page: 0.2 + 2 x 2.75 + 2.625 = 8.325 in.
  own.left = 0.2 * kIn;
  own.top = 0.5 * kIn;
  own.pitch_x = 2.75 * kIn;
  own.pitch_y = 1 * kIn;
  own.origin = "mine.toml";
  file.stock = {own};
  const Catalog mine = Catalog::with_templates(file, load_templates({kInstalled}));
  const Stock* s = mine.find("Avery 5160");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->origin, "mine.toml");
  EXPECT_NEAR(s->left, 0.2 * kIn, 1e-9);
}

TEST_F(InstalledDatabase, ARoundTemplateIsFoundButRefusedWithItsReason) {
  // find returns only stock that can be used, so a refused template and an unknown name both give
  // null. find_template tells them apart and has the reason.
  EXPECT_EQ(catalog.find("Avery 3274.2"), nullptr);
  const Template* t = catalog.find_template("Avery 3274.2");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->refused, "round labels: Tagsmith places rectangular ones");
  EXPECT_EQ(catalog.find("Avery 99999999"), nullptr);
}

}  // namespace
}  // namespace tagsmith::stock
