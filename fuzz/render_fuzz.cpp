// Any bytes as a printer stream: the interpreter keeps its pages sound (a
// wide character's right half where it belongs, nothing past the largest
// page, no more pages than form feeds and one), and every picture of them
// can be made.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "render/draw.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  const render::Interpretation printed = render::interpret(stream);
  const auto feeds = static_cast<std::size_t>(std::count(stream.begin(), stream.end(), '\f'));
  FUZZ_CHECK(printed.pages.size() <= feeds + 1);
  for (const render::Page& page : printed.pages) {
    FUZZ_CHECK(page.rows.size() <= static_cast<std::size_t>(render::kMaxRows));
    for (const auto& row : page.rows) {
      FUZZ_CHECK(row.size() <= static_cast<std::size_t>(render::kMaxColumns) + 1);
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (row[c].double_width) FUZZ_CHECK(c + 1 < row.size() && row[c + 1].covered);
        if (row[c].covered) FUZZ_CHECK(c > 0 && row[c - 1].double_width);
      }
    }
    const render::CellBox frame = render::framed_extent(page);
    FUZZ_CHECK(frame.empty() || (frame.column + frame.columns <= page.columns() &&
                                 frame.row + frame.rows <= page.row_count()));
  }
  render::render_text(printed.pages, true);
  render::render_text(printed.pages, false);

  // The drawing code on the first pages, at a small scale.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 120, 60);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 0.1, 0.1);
  for (std::size_t p = 0; p < std::min<std::size_t>(printed.pages.size(), 2); ++p) {
    render::draw_page(cr, printed.pages[p]);
  }
  FUZZ_CHECK(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
