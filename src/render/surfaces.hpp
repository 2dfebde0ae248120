#pragma once
// The three files a picture is drawn into with cairo, each as its bytes:
// a PDF of any number of pages, a PNG, an SVG. The callers draw in points
// from the page's top left.
#include <cairo.h>

#include <functional>
#include <string>

#include "render/draw.hpp"

namespace render {

// Page n (from 0) of a PDF is size_of(n) large and drawn by draw(cr, n).
std::string pdf_document(int pages, const std::function<Size(int)>& size_of,
                         const std::function<void(cairo_t*, int)>& draw);

// A picture `size` points large: at `dpi` as a PNG (refused outside 1 to
// 2400 dpi or past the size a PNG may have), or as an SVG.
std::string png_picture(Size size, double dpi, const std::function<void(cairo_t*)>& draw);
std::string svg_picture(Size size, const std::function<void(cairo_t*)>& draw);

}  // namespace render
