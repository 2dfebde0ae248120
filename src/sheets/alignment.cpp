/*
 * Draws a test page with cairo, in points: a numbered outline for each cell of the stock,
 * millimetre rulers along two edges and a caption near the foot. The helpers share the font and
 * line state of the one cairo context, so each size or weight must be set before the text that
 * depends on it.
 */
#include "sheets/alignment.hpp"

#include <algorithm>
#include <string>

namespace tagsmith::sheets {
namespace {

constexpr double kMm = stock::kPointsPerMm;
constexpr const char* kFont = "DejaVu Sans";

void centred_text(cairo_t* cr, const std::string& text, double x, double y) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // Centres the ink, not the advance width: with x 50, width 10 and x_bearing 1 the pen starts at
  // 44, so the ink runs from 45 to 55.
  cairo_move_to(cr, x - extents.width / 2 - extents.x_bearing,
                y - extents.height / 2 - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

// Ticks every millimetre from the page's edge, longer every 5 and 10 mm,
// each centimetre numbered in millimetres.
void ruler(cairo_t* cr, double length, bool across) {
  cairo_set_line_width(cr, 0.3);
  cairo_set_font_size(cr, 5);
  // Each place is worked out from mm afresh, so rounding does not add up along the page.
  for (int mm = 1; mm * kMm <= length; ++mm) {
    const double at = mm * kMm;
    // The test for 10 comes first because 20 also divides by 5: 20 gets 5 mm, 15 gets 3.5 and 12
    // gets 2.
    const double tick = (mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2) * kMm;
    if (across) {
      cairo_move_to(cr, at, 0);
      cairo_line_to(cr, at, tick);
    } else {
      cairo_move_to(cr, 0, at);
      cairo_line_to(cr, tick, at);
    }
    cairo_stroke(cr);
    if (mm % 10 == 0) {
      const std::string number = std::to_string(mm);
      if (across) {
        centred_text(cr, number, at, 7 * kMm);
      } else {
        centred_text(cr, number, 7.5 * kMm, at);
      }
    }
  }
}

}  // namespace

void draw_alignment(cairo_t* cr, const stock::Stock& stock) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_line_width(cr, 0.5);
  for (int cell = 0; cell < stock.cells(); ++cell) {
    const stock::Rect r = stock::cell_rect(stock, cell);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_stroke(cr);
    // Two fifths of the cell's height, capped: a height of 50 gives size 20, and from 90 points up
    // it stays at 36.
    cairo_set_font_size(cr, std::min(r.height * 0.4, 36.0));
    centred_text(cr, std::to_string(cell + 1), r.x + r.width / 2, r.y + r.height / 2);
  }
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  ruler(cr, stock.page.width, true);
  ruler(cr, stock.page.height, false);
  // The rulers leave the size at 5, so the caption sets its own.
  cairo_set_font_size(cr, 8);
  centred_text(cr,
               stock.name + ": " + stock.label_text + " labels, " + std::to_string(stock.across) +
                   " x " + std::to_string(stock.down) + " on " + stock.page_text,
               stock.page.width / 2, stock.page.height - 4 * kMm);
  cairo_restore(cr);
}

}  // namespace tagsmith::sheets
