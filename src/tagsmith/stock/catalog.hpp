#pragma once
// The stock a run can use: the built-in stock and the user's file, a user
// stock of a built-in's name replacing it.
#include <optional>
#include <string>
#include <vector>

#include "tagsmith/stock/stock_file.hpp"

namespace tagsmith::stock {

class Catalog {
 public:
  // The built-in stock and that of the file (if it has any).
  static Catalog with_file(const StockFile& file);

  const std::vector<Stock>& all() const { return stock_; }
  // By name or by a built-in's box code; null if none.
  const Stock* find(const std::string& name) const;

 private:
  std::vector<Stock> stock_;
};

// The stock file of this run: --stock-file if given (it must exist), else
// the user's default one; then the catalog, or the file's fault.
struct LoadedCatalog {
  Catalog catalog;
  std::optional<StockError> error;
};
LoadedCatalog load_catalog(const std::string& stock_file_option);

}  // namespace tagsmith::stock
