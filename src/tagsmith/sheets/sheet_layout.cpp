/*
 * Places label pictures on the cells of sheets and paints them with cairo. The layout keeps only
 * pointers to the pages, so painting reads them again: it picks out one sheet's labels and splits
 * each into frame and text. A frame is recorded once, cached by its box-drawing cells and replayed
 * under the text. The readability check measures labels by the same extent as the layout.
 */
#include "tagsmith/sheets/sheet_layout.hpp"

#include <cmath>

namespace tagsmith::sheets {

render::Rect label_extent(const render::Page& label) {
  render::CellBox box = render::framed_extent(label);
  // With no framed extent, the whole grid of columns and rows is placed instead.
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
    // The last label's sheet gives the count, which relies on the slots coming in sheet order;
    // with no labels it stays 0.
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

namespace {

// The label in two: its frame (the box-drawing characters) and the rest.
void split(const render::Page& label, render::Page& frame, render::Page& text, std::string& key) {
  frame = label;
  text = label;
  for (std::size_t r = 0; r < label.rows.size(); ++r) {
    for (std::size_t c = 0; c < label.rows[r].size(); ++c) {
      const render::Cell& cell = label.rows[r][c];
      const bool box = !cell.covered && render::is_box_drawing(cell.byte);
      (box ? text : frame).rows[r][c] = render::Cell{};
      if (box) {
        // A bold cell at row 0, column 3 adds "0,3,", its byte, "b" and ";" to the key.
        key += std::to_string(r) + ',' + std::to_string(c) + ',' + std::to_string(cell.byte) +
               (cell.bold ? "b" : "") + (cell.double_width ? "w" : "") + ';';
      }
    }
  }
}

}  // namespace

SheetPainter::~SheetPainter() {
  for (auto& [key, surface] : frames_) cairo_surface_destroy(surface);
}

cairo_surface_t* SheetPainter::frame_of(const render::Page& frame, const std::string& key) {
  const auto found = frames_.find(key);
  if (found != frames_.end()) return found->second;
  const render::Size size = render::page_size(frame);
  const cairo_rectangle_t extents{0, 0, size.width, size.height};
  // A recording surface keeps drawing operations, not pixels, so the frame can be replayed at each
  // label's own scale. The map owns it until the painter is destroyed.
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(surface);
  render::draw_page(cr, frame);
  cairo_destroy(cr);
  frames_.emplace(key, surface);
  return surface;
}

void SheetPainter::draw(cairo_t* cr, int sheet) {
  render::DrawOptions options;
  options.fallback = &fonts_;
  for (const PlacedLabel& placed : layout_->labels) {
    if (placed.sheet != sheet) continue;
    const render::Rect& r = placed.extent;
    render::Page frame, text;
    std::string key;
    split(*placed.label, frame, text, key);
    cairo_surface_t* drawn_frame = frame_of(frame, key);
    cairo_save(cr);
    // Cairo applies the last transform to the points first: the extent's middle goes to the
    // origin, is scaled, turned if need be, and moved to the placement's centre. An extent at x
    // 10, 100 wide, has its middle at 60, which lands on centre_x.
    cairo_translate(cr, placed.placement.centre_x, placed.placement.centre_y);
    // A quarter turn counterclockwise: the text runs up the page.
    if (placed.placement.turned) cairo_rotate(cr, -M_PI / 2);
    cairo_scale(cr, placed.placement.scale, placed.placement.scale);
    cairo_translate(cr, -(r.x + r.width / 2), -(r.y + r.height / 2));
    // The clip keeps whatever lies outside the extent off the neighbouring cells.
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, drawn_frame, 0, 0);
    cairo_paint(cr);
    render::draw_page(cr, text, options);
    cairo_restore(cr);
  }
}

}  // namespace tagsmith::sheets
