/*
 * Builds the list of usable stock and looks names up in it. The built-ins and the user's file are
 * merged first; the template database is consulted only when a name is not found among them, and
 * is loaded at that moment. Template aliases are followed to a common root, so that a name from
 * the database can lead back to a built-in stock.
 */
#include "tagsmith/stock/catalog.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "tagsmith/stock/builtin_stock.hpp"

namespace tagsmith::stock {
namespace {

// The built-ins' box codes are Avery's.
constexpr const char* kBuiltinBrand = "avery";

// The template an alias names in the end (itself if none).
const Template* root_of(const TemplateDb& db, const Template& t) {
  const Template* at = &t;
  std::set<const Template*> seen;
  // The set ends a loop of aliases: A to B to A stops at A again. An alias naming no known
  // template gives null instead.
  while (!at->same_as.empty() && seen.insert(at).second) {
    const Template* next = db.find(at->brand + " " + at->same_as);
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace

Catalog Catalog::with_file(const StockFile& file) {
  Catalog catalog;
  // A replaced built-in keeps its place in the list; the file's other stock follows after.
  for (const Stock& builtin : builtin_stock()) {
    const auto replaced = std::find_if(file.stock.begin(), file.stock.end(),
                                       [&](const Stock& s) { return s.name == builtin.name; });
    if (replaced == file.stock.end()) {
      catalog.stock_.push_back(builtin);
      continue;
    }
    // The box codes still name the stock the user has corrected.
    catalog.stock_.push_back(*replaced);
    catalog.stock_.back().aliases = builtin.aliases;
  }
  for (const Stock& own : file.stock) {
    // find_own also matches box codes, so the name is compared as well: a user stock named like a
    // built-in's box code is still added. A second stock of the same name in the file is not.
    if (catalog.find_own(own.name) == nullptr || catalog.find_own(own.name)->name != own.name) {
      catalog.stock_.push_back(own);
    }
  }
  return catalog;
}

Catalog Catalog::with_templates(const StockFile& file, TemplateDb templates) {
  Catalog catalog = with_file(file);
  catalog.templates_ = std::move(templates);
  return catalog;
}

Catalog Catalog::with_template_loader(const StockFile& file, std::function<TemplateDb()> load) {
  Catalog catalog = with_file(file);
  catalog.load_ = std::move(load);
  return catalog;
}

const TemplateDb& Catalog::templates() const {
  // Loaded once and then kept; root_of's results point into this database and are compared by
  // address. Without a loader it is empty.
  if (!templates_) templates_ = load_ ? load_() : TemplateDb{};
  return *templates_;
}

const Stock* Catalog::find_own(const std::string& name) const {
  // Names are tried on the whole list before box codes, so a user stock named like a box code is
  // found ahead of the built-in carrying it.
  for (const Stock& s : stock_) {
    if (s.name == name) return &s;
  }
  for (const Stock& s : stock_) {
    if (std::find(s.aliases.begin(), s.aliases.end(), name) != s.aliases.end()) return &s;
  }
  return nullptr;
}

const Stock* Catalog::builtin_for(const Template& t) const {
  const TemplateDb& db = templates();
  const Template* root = root_of(db, t);
  if (root == nullptr || stock_key(root->brand) != kBuiltinBrand) return nullptr;
  // Any product of the family (the template and its aliases) will do.
  for (const Template& member : db.templates) {
    // Two templates are of one family when their roots are the same object. A part that is no box
    // code itself thus finds the built-in through a sibling that is.
    if (stock_key(member.brand) != kBuiltinBrand || root_of(db, member) != root) continue;
    for (const Stock& s : stock_) {
      if (std::find(s.aliases.begin(), s.aliases.end(), member.part) != s.aliases.end()) {
        return &s;
      }
    }
  }
  return nullptr;
}

const Template* Catalog::find_template(const std::string& name) const {
  // The catalog's own stock hides a template of the same name.
  if (find_own(name) != nullptr) return nullptr;
  return templates().find(name);
}

const Stock* Catalog::find(const std::string& name) const {
  // From the strictest match to the loosest; the database comes last, so the earlier matches do
  // not load it.
  if (const Stock* own = find_own(name)) return own;
  // "Letter 2x5" for letter-2x5, as the database's names are spelt.
  for (const Stock& s : stock_) {
    if (stock_key(s.name) == stock_key(name)) return &s;
  }
  // "Avery J8163": a built-in's box code with its brand.
  const std::string key = stock_key(name);
  const std::string brand = std::string(kBuiltinBrand) + "-";
  for (const Stock& s : stock_) {
    for (const std::string& alias : s.aliases) {
      if (key == brand + stock_key(alias)) return &s;
    }
  }
  const Template* t = templates().find(name);
  if (t == nullptr) return nullptr;
  // The built-in, or the user's correction of it, goes before the template's own measures. A
  // template with neither gives null.
  if (const Stock* builtin = builtin_for(*t)) return builtin;
  return t->stock ? &*t->stock : nullptr;
}

LoadedCatalog load_catalog(const std::string& stock_file_option) {
  const std::string path = stock_file_option.empty() ? default_stock_file() : stock_file_option;
  StockFile file;
  if (!path.empty()) file = load_stock_file(path, !stock_file_option.empty());
  // A faulty file still leaves a catalog of the built-ins, returned along with the error.
  if (file.error) return {Catalog::with_file({}), file.error};
  return {Catalog::with_template_loader(file, [] { return load_templates(template_dirs()); }),
          std::nullopt};
}

}  // namespace tagsmith::stock
