#include "sheets/sheet_layout.hpp"

#include <cmath>

namespace tagsmith::sheets {

render::Rect label_extent(const render::Page& label) {
  render::CellBox box = render::framed_extent(label);
  if (box.empty()) box = render::CellBox{0, 0, label.columns(), label.row_count()};
  return render::cell_rect(box);
}

SheetLayout lay_out(const std::vector<render::Page>& labels, const stock::Stock& stock, int start) {
  SheetLayout layout;
  const auto slots = stock::fill_cells(static_cast<int>(labels.size()), start, stock.cells());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    PlacedLabel placed;
    placed.label = &labels[i];
    placed.extent = label_extent(labels[i]);
    placed.sheet = slots[i].sheet;
    placed.cell = slots[i].cell;
    placed.placement = stock::place({placed.extent.width, placed.extent.height},
                                    stock::cell_rect(stock, placed.cell), stock.padding);
    layout.sheets = placed.sheet + 1;
    layout.labels.push_back(placed);
  }
  return layout;
}

std::optional<std::string> unreadable(const std::vector<render::Page>& labels,
                                      const stock::Stock& stock) {
  for (const render::Page& label : labels) {
    const render::Rect extent = label_extent(label);
    if (auto why = stock::too_small({extent.width, extent.height}, stock)) return why;
  }
  return std::nullopt;
}

void SheetPainter::draw(cairo_t* cr, int sheet) {
  render::DrawOptions options;
  options.fallback = &fonts_;
  options.fonts = &faces_;
  options.lines = &lines_;
  for (const PlacedLabel& placed : layout_->labels) {
    if (placed.sheet != sheet) continue;
    const render::Rect& r = placed.extent;
    cairo_save(cr);
    cairo_translate(cr, placed.placement.centre_x, placed.placement.centre_y);
    // A quarter turn counterclockwise: the text runs up the page.
    if (placed.placement.turned) cairo_rotate(cr, -M_PI / 2);
    cairo_scale(cr, placed.placement.scale, placed.placement.scale);
    cairo_translate(cr, -(r.x + r.width / 2), -(r.y + r.height / 2));
    // No clip: a label draws nothing outside its frame, and a clip a
    // label would cost the PDF as much again as its text.
    render::draw_page(cr, *placed.label, options);
    cairo_restore(cr);
  }
}

}  // namespace tagsmith::sheets
