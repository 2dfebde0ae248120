#pragma once
// The label-template database that Linux label programs share (glabels'
// XML files), read where it is installed: each product as stock, or why
// Tagsmith cannot place labels on it.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock/stock.hpp"

namespace tagsmith::stock {

struct Template {
  std::string brand;
  std::string part;
  std::string description;
  std::string file;
  std::string name;            // brand and part as a stock name: "avery-5160"
  std::string same_as;         // the part this one is an alias of, in the same brand
  std::optional<Stock> stock;  // when Tagsmith can use it
  std::string refused;         // why not, when it cannot
};

struct TemplateDb {
  std::vector<std::string> dirs;  // where it was looked for
  std::vector<Template> templates;
  std::vector<std::string> problems;  // files that could not be read, and why

  bool empty() const { return templates.empty(); }
  // By stock name, or brand and part in any spelling ("Avery 5160").
  const Template* find(std::string_view name) const;
  int brands() const;
  int usable() const;
};

// The folders of the database, in rising precedence: $TAGSMITH_TEMPLATES
// (folders split by ':') when set, else the system's and the user's own.
std::vector<std::string> template_dirs();

// Page sizes by id ("A4", "US-Letter"), in points.
using PaperSizes = std::map<std::string, Size>;

// One file's templates added to `db`, a later one of the same name
// replacing an earlier one; paper sizes from its paper-sizes.xml.
void parse_templates(std::string_view xml, const std::string& file, const PaperSizes& papers,
                     TemplateDb& db);
// Why none were read, into `problem` when given.
PaperSizes parse_paper_sizes(std::string_view xml, std::string* problem = nullptr);

// Every template file of the folders; aliases resolved last.
TemplateDb load_templates(const std::vector<std::string>& dirs);

// Aliases take the stock of the template they name.
void resolve_aliases(TemplateDb& db);

// Lower case, every run of other characters one '-': "Avery 5160" and
// "avery-5160" are one name.
std::string stock_key(std::string_view text);

// A glabels length: a number and an optional unit (pt, in, mm, cm, pc);
// none means points.
std::optional<double> template_length(std::string_view text);

}  // namespace tagsmith::stock
