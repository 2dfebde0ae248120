#include "sheets/sheet_layout.hpp"

#include <cmath>

namespace tagsmith::sheets {

render::Rect label_extent(const render::Page& label) {
  render::CellBox box = render::framed_extent(label);
  if (box.empty()) box = render::CellBox{0, 0, label.columns(), label.row_count()};
  return render::cell_rect(box);
}

std::optional<std::string> unreadable(const std::vector<render::Page>& labels,
                                      const stock::Stock& stock) {
  for (const render::Page& label : labels) {
    const render::Rect extent = label_extent(label);
    if (auto why = stock::too_small({extent.width, extent.height}, stock)) return why;
  }
  return std::nullopt;
}

namespace {

void draw_placed(cairo_t* cr, const render::Page& label, const render::Rect& r,
                 const stock::Placement& placement, const render::DrawOptions& options) {
  cairo_save(cr);
  cairo_translate(cr, placement.centre_x, placement.centre_y);
  // A quarter turn counterclockwise: the text runs up the page.
  if (placement.turned) cairo_rotate(cr, -M_PI / 2);
  cairo_scale(cr, placement.scale, placement.scale);
  cairo_translate(cr, -(r.x + r.width / 2), -(r.y + r.height / 2));
  // No clip: a label draws nothing outside its frame, and a clip a
  // label would cost the PDF as much again as its text.
  render::draw_page(cr, label, options);
  cairo_restore(cr);
}

}  // namespace

void FramedPainter::draw(cairo_t* cr, const render::Page& label, const stock::Rect& cell) {
  render::DrawOptions options;
  options.fallback = &fonts_;
  options.fonts = &faces_;
  options.lines = &lines_;
  const render::Rect extent = label_extent(label);
  draw_placed(cr, label, extent, stock::place({extent.width, extent.height}, cell, padding_),
              options);
}

}  // namespace tagsmith::sheets
