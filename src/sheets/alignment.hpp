#pragma once
// The alignment sheet: held against a sheet of labels, it shows how far
// the printer puts things from where the stock says they go.
#include <cairo.h>

#include "stock/stock.hpp"

namespace tagsmith::sheets {

// Every label's outline with its number, a ruler in millimetres along the
// top and left edges of the page, and the stock's name.
void draw_alignment(cairo_t* cr, const stock::Stock& stock);

}  // namespace tagsmith::sheets
