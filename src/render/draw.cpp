/*
 * Draws a page of character cells as vector strokes and text. draw_page lays the optional white
 * ground, strokes the box lines and underlines in two passes, normal weight then bold, and then
 * sets the font size and writes the letters row by row. text_row cuts a row into runs of one style
 * and show_run places each run at its column. Positions come from the column and row numbers, so
 * no error builds up from one run to the next.
 */
#include "render/draw.hpp"

#include <string>

#include "render/box.hpp"
#include "text/cp437.hpp"

namespace render {
namespace {

// The underline sits 1.6 points below the baseline and, even at the default bold width, stays
// inside the 12-point row.
constexpr double kBaseline = 9.4;    // from a row's top
constexpr double kUnderline = 11.0;  // from a row's top

// Underline is left out on purpose: stroke_lines draws it, so underlined and plain letters can
// share a run.
bool same_style(const Cell& a, const Cell& b) {
  return a.double_width == b.double_width && a.bold == b.bold && a.italic == b.italic;
}

// A blank counts as a letter, which keeps words and the spaces between them in one run.
bool is_letter(const Cell& cell) { return !cell.covered && !is_box_drawing(cell.byte); }

// The four faces a page may use, made once per page.
class Faces {
 public:
  explicit Faces(const char* family) {
    for (int bold = 0; bold < 2; ++bold) {
      for (int italic = 0; italic < 2; ++italic) {
        faces_[bold][italic] = cairo_toy_font_face_create(
            family, italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
            bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      }
    }
  }
  ~Faces() {
    for (auto& pair : faces_) {
      for (cairo_font_face_t* face : pair) cairo_font_face_destroy(face);
    }
  }
  // The destructor releases the faces, so a copy would release them twice.
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;
  cairo_font_face_t* get(bool bold, bool italic) const { return faces_[bold][italic]; }

 private:
  cairo_font_face_t* faces_[2][2] = {};
};

// A run of letters in one style, shown as one piece of text so that it can
// be selected and searched; each character's advance is one column.
void show_run(cairo_t* cr, const Faces& faces, const std::vector<Cell>& row, std::size_t begin,
              std::size_t end, double top) {
  // Blanks at either end show nothing.
  while (begin < end && row[begin].byte == ' ') ++begin;
  while (end > begin && row[end - 1].byte == ' ') --end;
  // An all-blank run ends here, before row[begin] is read for its style.
  if (begin == end) return;
  std::string text;
  for (std::size_t c = begin; c < end; ++c) {
    // A covered cell is the second column of a wide character, whose glyph was already added from
    // its first column.
    if (!row[c].covered) conio::append_utf8(text, conio::cp437_glyph(row[c].byte));
  }
  const Cell& style = row[begin];
  cairo_save(cr);
  cairo_set_font_face(cr, faces.get(style.bold, style.italic));
  cairo_translate(cr, static_cast<double>(begin) * kColumnPoints, top + kBaseline);
  // Scaling after the translation keeps the start column in place and stretches each advance to
  // two columns, leaving the height alone.
  if (style.double_width) cairo_scale(cr, 2, 1);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void text_row(cairo_t* cr, const Faces& faces, const std::vector<Cell>& row, double top) {
  std::size_t c = 0;
  while (c < row.size()) {
    if (!is_letter(row[c])) {
      ++c;
      continue;
    }
    // Steps by columns(), so a wide letter's covered cell is jumped over; is_letter is false for
    // it and would end the run after every wide letter.
    std::size_t end = c + static_cast<std::size_t>(row[c].columns());
    while (end < row.size() && is_letter(row[end]) && same_style(row[end], row[c])) {
      end += static_cast<std::size_t>(row[end].columns());
    }
    // A wide letter in a row's last column would put the end one past the row.
    if (end > row.size()) end = row.size();
    show_run(cr, faces, row, c, end, top);
    c = end;
  }
}

void box_cell(cairo_t* cr, const Cell& cell, double x, double top, const DrawOptions& options) {
  // The segments are centred on the origin, so the cell's centre is added to them. A single column
  // has a half-width of 3.6 points, a wide one 7.2, and its lines still reach both edges.
  const double hw = kColumnPoints * cell.columns() / 2;
  const double hh = kRowPoints / 2;
  const double cx = x + hw;
  const double cy = top + hh;
  for (const Segment& s : box_segments(box_arms(cell.byte), hw, hh, options.double_gap)) {
    cairo_move_to(cr, cx + s.x0, cy + s.y0);
    cairo_line_to(cr, cx + s.x1, cy + s.y1);
  }
}

void underline_cell(cairo_t* cr, const Cell& cell, double x, double top) {
  cairo_move_to(cr, x, top + kUnderline);
  cairo_line_to(cr, x + kColumnPoints * cell.columns(), top + kUnderline);
}

// Box lines (and underlines) of one weight, stroked as one path.
void stroke_lines(cairo_t* cr, const Page& page, bool bold, const DrawOptions& options) {
  bool any = false;
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    const double top = static_cast<double>(r) * kRowPoints;
    const auto& row = page.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      // Each call takes the cells of one weight, since a path is stroked with a single line width.
      if (cell.covered || cell.bold != bold) continue;
      const double x = static_cast<double>(c) * kColumnPoints;
      if (is_box_drawing(cell.byte)) {
        box_cell(cr, cell, x, top, options);
        any = true;
      }
      if (cell.underline) {
        underline_cell(cr, cell, x, top);
        any = true;
      }
    }
  }
  if (!any) return;
  cairo_set_line_width(cr, bold ? options.bold_line_width : options.line_width);
  // Stroking also clears the path, so the bold pass does not draw the normal lines again.
  cairo_stroke(cr);
}

}  // namespace

// At 7.2 by 12 points a cell, 40 columns by 10 rows make 288 by 120 points.
Size page_size(const Page& page) {
  return {page.columns() * kColumnPoints, page.row_count() * kRowPoints};
}

Rect cell_rect(const CellBox& box) {
  return {box.column * kColumnPoints, box.row * kRowPoints, box.columns * kColumnPoints,
          box.rows * kRowPoints};
}

void draw_page(cairo_t* cr, const Page& page, const DrawOptions& options) {
  cairo_save(cr);
  if (options.white_background) {
    const Size size = page_size(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Drops a path the caller may have left, which the first stroke would otherwise draw too.
  cairo_new_path(cr);
  // Square caps run half a line width past each end, so two strokes that end at the same corner
  // fill it.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  stroke_lines(cr, page, false, options);
  stroke_lines(cr, page, true, options);

  // Advances exactly one column, whatever the device's pixel grid.
  cairo_font_options_t* font_options = cairo_font_options_create();
  // Has to be set before the measurement below: hinted metrics are rounded to whole pixels and
  // would give a wrong advance.
  cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, font_options);
  cairo_font_options_destroy(font_options);
  const Faces faces(options.font_family);
  cairo_set_font_face(cr, faces.get(false, false));
  // The size whose advance is one column.
  cairo_set_font_size(cr, 1.0);
  // Measures at size 1 and scales up: an advance of 0.6 gives 7.2 / 0.6 = 12. Only "0" is
  // measured, so the columns line up only in a fixed-width family. A font that reports no advance
  // gets 12.
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "0", &extents);
  const double size = extents.x_advance > 0 ? kColumnPoints / extents.x_advance : 12.0;
  cairo_set_font_size(cr, size);
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    text_row(cr, faces, page.rows[r], static_cast<double>(r) * kRowPoints);
  }
  cairo_restore(cr);
}

}  // namespace render
