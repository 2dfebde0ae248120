#pragma once
// The stock a run can use: the built-in stock and the user's file, a user
// stock of a built-in's name replacing it; then the label-template
// database, where neither has the stock asked for.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stock/stock_file.hpp"
#include "stock/templates.hpp"

namespace tagsmith::stock {

class Catalog {
 public:
  // The built-in stock and that of the file (if it has any), with the
  // file's adjustments made.
  static Catalog with_file(const StockFile& file);
  // And the templates of the database behind them.
  static Catalog with_templates(const StockFile& file, TemplateDb templates);
  // The same, the database read by `load` only when a name is neither
  // built in nor in the file, or the templates are listed.
  static Catalog with_template_loader(const StockFile& file, std::function<TemplateDb()> load);
  // The first of the file's adjustments that names no stock of the
  // catalog, or cannot be made to the stock it names.
  const std::optional<StockError>& adjustment_error() const { return adjustment_error_; }

  // The built-in and the user's stock.
  const std::vector<Stock>& all() const { return stock_; }
  // Read now if it was not yet.
  const TemplateDb& templates() const;
  // By name or by a built-in's box code, then from the database; null if
  // none, or if the database's template cannot be used.
  const Stock* find(const std::string& name) const;
  // The database's template of that name, when the built-in and the
  // user's stock have none.
  const Template* find_template(const std::string& name) const;
  // The built-in stock of a template's product, if Tagsmith has one: its
  // figures are checked against the maker's, and win over the database's.
  const Stock* builtin_for(const Template& t) const;

 private:
  static Catalog own_stock(const StockFile& file);
  const Stock* find_own(const std::string& name) const;
  void adjust(const std::vector<StockAdjustment>& adjustments);

  std::vector<Stock> stock_;
  std::function<TemplateDb()> load_;
  mutable std::optional<TemplateDb> templates_;
  std::optional<StockError> adjustment_error_;
};

// The stock file of this run: --stock-file if given (it must exist), else
// the user's default one; the database from template_dirs(); then the
// catalog, or the file's fault.
struct LoadedCatalog {
  Catalog catalog;
  std::optional<StockError> error;
};
// `on_templates` sees the template database once it is read (only when a
// name needs it), to tell the files that could not be read.
LoadedCatalog load_catalog(const std::string& stock_file_option,
                           std::function<void(const TemplateDb&)> on_templates = {});

}  // namespace tagsmith::stock
