#pragma once
// What tagsmith stock prints: the stock it knows, where its label-template
// database comes from, and the templates a search finds.
#include <string>

#include "stock/catalog.hpp"

namespace tagsmith::cli {

// The built-in and the user's stock, then a line on the database.
std::string stock_listing(const stock::Catalog& all);

// Stock and templates whose name, brand, part or description holds `text`
// (any case), those that cannot be used with the reason.
std::string stock_search(const stock::Catalog& all, const std::string& text);

// Every figure of one stock (page, label, grid, margins, pitch, padding,
// offset), each with where it came from.
std::string stock_details(const stock::Stock& stock);

// Why `name` is no stock of the run, for the refusal.
std::string no_such_stock(const stock::Catalog& all, const std::string& name);

}  // namespace tagsmith::cli
