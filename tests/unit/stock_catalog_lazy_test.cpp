// The label-template database is read only when a run needs it: a stock
// name neither built in nor in the stock file, or a listing of templates.
#include <gtest/gtest.h>

#include <string>

#include "stock/catalog.hpp"

namespace tagsmith::stock {
namespace {

struct CountingLoader {
  int* reads;
  TemplateDb operator()() const {
    ++*reads;
    TemplateDb db;
    Template t;
    t.brand = "Acme";
    t.part = "77";
    t.name = "acme-77";
    db.templates.push_back(t);
    return db;
  }
};

TEST(CatalogTemplates, BuiltInNamesAndBoxCodesReadNoDatabase) {
  int reads = 0;
  const Catalog catalog = Catalog::with_template_loader({}, CountingLoader{&reads});
  for (const char* name : {"letter-2x5", "Letter 2x5", "5163", "Avery L7163", "roll-4x6in"}) {
    EXPECT_NE(catalog.find(name), nullptr) << name;
  }
  EXPECT_EQ(reads, 0);
}

TEST(CatalogTemplates, AnotherNameReadsTheDatabaseOnceForTheRun) {
  int reads = 0;
  const Catalog catalog = Catalog::with_template_loader({}, CountingLoader{&reads});
  EXPECT_EQ(catalog.find("no-such-stock"), nullptr);
  EXPECT_EQ(reads, 1);
  EXPECT_NE(catalog.find_template("Acme 77"), nullptr);
  EXPECT_EQ(catalog.templates().templates.size(), 1u);
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace tagsmith::stock
