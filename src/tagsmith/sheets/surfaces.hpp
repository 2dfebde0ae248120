#pragma once
// Sheets drawn with cairo into the formats the companion writes: a PDF of
// every sheet, or a PNG or SVG of the first.
#include <cairo.h>

#include <functional>
#include <string>

#include "tagsmith/stock/length.hpp"

namespace tagsmith::sheets {

// Draws sheet n (from 0) in points from the page's top left.
using DrawSheet = std::function<void(cairo_t*, int sheet)>;

std::string pdf_of(const stock::Size& page, int sheets, const DrawSheet& draw);
std::string png_of(const stock::Size& page, double dpi, const DrawSheet& draw);
std::string svg_of(const stock::Size& page, const DrawSheet& draw);

}  // namespace tagsmith::sheets
