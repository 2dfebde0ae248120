#pragma once
#include <vector>

#include "stock/stock.hpp"

namespace tagsmith::stock {

// The stock Tagsmith knows without a file.
const std::vector<Stock>& builtin_stock();

}  // namespace tagsmith::stock
