#include "tagsmith/stock/catalog.hpp"

#include <algorithm>

#include "tagsmith/stock/builtin_stock.hpp"

namespace tagsmith::stock {

Catalog Catalog::with_file(const StockFile& file) {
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
    if (catalog.find(own.name) == nullptr || catalog.find(own.name)->name != own.name) {
      catalog.stock_.push_back(own);
    }
  }
  return catalog;
}

const Stock* Catalog::find(const std::string& name) const {
  for (const Stock& s : stock_) {
    if (s.name == name) return &s;
  }
  for (const Stock& s : stock_) {
    if (std::find(s.aliases.begin(), s.aliases.end(), name) != s.aliases.end()) return &s;
  }
  return nullptr;
}

LoadedCatalog load_catalog(const std::string& stock_file_option) {
  const std::string path = stock_file_option.empty() ? default_stock_file() : stock_file_option;
  StockFile file;
  if (!path.empty()) file = load_stock_file(path, !stock_file_option.empty());
  if (file.error) return {Catalog::with_file({}), file.error};
  return {Catalog::with_file(file), std::nullopt};
}

}  // namespace tagsmith::stock
