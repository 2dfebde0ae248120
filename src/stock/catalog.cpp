/*
 * Answers which stock a name means. A catalog starts from the built-in stock merged with the
 * user's, takes the template database or a loader for it, and then has the file's adjustments made
 * to it. find() tries the catalog's own stock first and turns to the database last, so a loader
 * runs only when a lookup gets that far or templates() is called. Pointers that the lookups return
 * point into the catalog's own stock or its database.
 */
#include "stock/catalog.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "stock/builtin_stock.hpp"

namespace tagsmith::stock {
namespace {

// The built-ins' box codes are Avery's.
constexpr const char* kBuiltinBrand = "avery";

// The template an alias names in the end (itself if none).
const Template* root_of(const TemplateDb& db, const Template& t) {
  const Template* at = &t;
  // Templates can name each other in a circle. If A names B and B names A, the walk from A comes
  // back to A, fails to insert it again and stops.
  std::set<const Template*> seen;
  while (!at->same_as.empty() && seen.insert(at).second) {
    // An alias gives only a part, so its target is looked up under the same brand. A target that
    // is not there makes the result null.
    const Template* next = db.find(at->brand + " " + at->same_as);
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace

Catalog Catalog::own_stock(const StockFile& file) {
  Catalog catalog;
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
    // find_own() also matches box codes, so the name is compared as well: a user's stock named
    // 5163 is still added although letter-2x5 has that code. A name already in the catalog is not
    // added twice.
    if (catalog.find_own(own.name) == nullptr || catalog.find_own(own.name)->name != own.name) {
      catalog.stock_.push_back(own);
    }
  }
  return catalog;
}

Catalog Catalog::with_file(const StockFile& file) {
  Catalog catalog = own_stock(file);
  catalog.adjust(file.adjustments);
  return catalog;
}

Catalog Catalog::with_templates(const StockFile& file, TemplateDb templates) {
  Catalog catalog = own_stock(file);
  // This has to come before adjust(), whose find() may look in the database.
  catalog.templates_ = std::move(templates);
  catalog.adjust(file.adjustments);
  return catalog;
}

void Catalog::adjust(const std::vector<StockAdjustment>& adjustments) {
  for (const StockAdjustment& a : adjustments) {
    const bool moves = a.offset.has_value();
    const std::string key = moves ? "offset" : "padding";
    const int line = moves ? a.offset_line : a.padding_line;
    auto refused = [&](std::string what) {
      adjustment_error_ = StockError{a.file, a.name, key, std::move(what), line};
    };
    // find() gives a pointer into this catalog's own stock or templates.
    auto* target = const_cast<Stock*>(find(a.name));
    if (target == nullptr) {
      const Template* t = templates().find(a.name);
      if (t != nullptr) return refused("adjusts a template Tagsmith cannot use: " + t->refused);
      return refused(
          "no built-in or catalogue stock has this name to adjust; stock of its own needs page, "
          "label, across, down, left, top, pitch_x and pitch_y");
    }
    // The origin recorded below marks stock as adjusted. It also catches a second adjustment under
    // another name, such as 5163 after letter-2x5.
    const std::string& earlier = moves ? target->offset_origin : target->padding_origin;
    if (!earlier.empty()) {
      return refused(target->name + " is adjusted already, at " + earlier);
    }
    // The change is made to a copy and checked there, so a refused adjustment leaves the stock as
    // it was. Adjustments made before it stay, and those after it are not tried.
    Stock adjusted = *target;
    if (a.offset) {
      adjusted.offset = *a.offset;
      adjusted.offset_origin = a.file + ":" + std::to_string(a.offset_line);
    }
    if (a.padding) {
      adjusted.padding = *a.padding;
      adjusted.padding_origin = a.file + ":" + std::to_string(a.padding_line);
    }
    if (const auto fault = check_geometry(adjusted)) {
      const int at = fault->key == "offset" ? a.offset_line : a.padding_line;
      adjustment_error_ = StockError{a.file, a.name, fault->key, fault->what, at > 0 ? at : line};
      return;
    }
    *target = std::move(adjusted);
  }
}

Catalog Catalog::with_template_loader(const StockFile& file, std::function<TemplateDb()> load) {
  Catalog catalog = own_stock(file);
  catalog.load_ = std::move(load);
  catalog.adjust(file.adjustments);
  return catalog;
}

const TemplateDb& Catalog::templates() const {
  // The database is read at most once by this catalog and then kept. With no loader it is an empty
  // one.
  if (!templates_) templates_ = load_ ? load_() : TemplateDb{};
  return *templates_;
}

const Stock* Catalog::find_own(const std::string& name) const {
  // All names are tried before any box code, so stock named like another's code is the one found.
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
    if (stock_key(member.brand) != kBuiltinBrand || root_of(db, member) != root) continue;
    // The search is by box code, which a user's replacement keeps, so corrected stock is found
    // here in place of the built-in.
    for (const Stock& s : stock_) {
      if (std::find(s.aliases.begin(), s.aliases.end(), member.part) != s.aliases.end()) {
        return &s;
      }
    }
  }
  return nullptr;
}

const Template* Catalog::find_template(const std::string& name) const {
  if (find_own(name) != nullptr) return nullptr;
  return templates().find(name);
}

const Stock* Catalog::find(const std::string& name) const {
  // The order matters: exact name or code, then looser spelling, then brand with code. Only when
  // all of these fail is the database needed.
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
  if (const Stock* builtin = builtin_for(*t)) return builtin;
  return t->stock ? &*t->stock : nullptr;
}

LoadedCatalog load_catalog(const std::string& stock_file_option,
                           std::function<void(const TemplateDb&)> on_templates) {
  const std::string path = stock_file_option.empty() ? default_stock_file() : stock_file_option;
  StockFile file;
  if (!path.empty()) file = load_stock_file(path, !stock_file_option.empty());
  // A fault in the file leaves the built-in stock alone, returned together with the error.
  if (file.error) return {Catalog::with_file({}), file.error};
  // The loader owns the callback because it can run after this function has returned. It can also
  // run during this call, when an adjustment names stock found only in the database.
  Catalog catalog = Catalog::with_template_loader(file, [told = std::move(on_templates)] {
    TemplateDb db = load_templates(template_dirs());
    if (told) told(db);
    return db;
  });
  if (catalog.adjustment_error()) {
    const StockError error = *catalog.adjustment_error();
    // The catalog is built afresh, which drops the file's stock and any adjustments made before
    // the fault.
    return {Catalog::with_file({}), error};
  }
  return {std::move(catalog), std::nullopt};
}

}  // namespace tagsmith::stock
