/*
 * Draws a page of character cells on a cairo context: a white background if asked for, then box
 * lines and underlines, then the letters. Line cells become segments, which Strokes merges along
 * each line and joined chains into paths; a LineCache in the options spares pages with the same
 * line cells that work. Letters go out in runs of one style, and a character the label's font
 * lacks is shown singly from the fallback fonts. draw_page is the way in: it sets the font size
 * and options that the text helpers rely on without setting them again.
 */
#include "render/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/box.hpp"
#include "text/cp437.hpp"

namespace render {
namespace {

constexpr double kBaseline = 9.4;    // from a row's top
constexpr double kUnderline = 11.0;  // from a row's top

// Underlining is left out on purpose: it is drawn with the lines, so a change of it need not break
// a run of text.
bool same_style(const Cell& a, const Cell& b) {
  return a.double_width == b.double_width && a.bold == b.bold && a.italic == b.italic;
}

// A cell with a character of its own in `text` counts as a letter whatever its byte is.
bool is_letter(const Cell& cell) {
  return !cell.covered && (cell.text != 0 || !is_box_drawing(cell.byte));
}

bool has_text(const Page& page) {
  for (const auto& row : page.rows) {
    for (const Cell& cell : row) {
      if (cell.text != 0) return true;
    }
  }
  return false;
}

using Faces = PageFonts;

// A run of letters in one style, shown as one piece of text so that it can
// be selected and searched; each character's advance is one column.
// A character the label's font lacks, in the first font fontconfig has it
// in, squeezed into its cell if it is wider.
void show_alone(cairo_t* cr, FallbackFonts& fonts, const Cell& cell, std::size_t column,
                double top) {
  // Without a face the cell stays blank, as show_run has put a space there.
  cairo_font_face_t* face = fonts.face_for(cell.text);
  if (face == nullptr) return;
  std::string text;
  conio::append_utf8(text, cell.text);
  cairo_save(cr);
  cairo_set_font_face(cr, face);
  // Measured before the scaling below. An advance of twice the column is squeezed by 0.5; in a
  // double-width cell the factor 2 comes on top, so the character fills both columns.
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_translate(cr, static_cast<double>(column) * kColumnPoints, top + kBaseline);
  if (cell.double_width) cairo_scale(cr, 2, 1);
  if (extents.x_advance > kColumnPoints) cairo_scale(cr, kColumnPoints / extents.x_advance, 1);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void show_run(cairo_t* cr, const Faces& faces, FallbackFonts* fonts, const std::vector<Cell>& row,
              std::size_t begin, std::size_t end, double top) {
  // Blanks at either end show nothing.
  while (begin < end && row[begin].byte == ' ' && row[begin].text == 0) ++begin;
  while (end > begin && row[end - 1].byte == ' ' && row[end - 1].text == 0) --end;
  // Needed before row[begin] is read for the style: a run of blanks leaves nothing to take it
  // from.
  if (begin == end) return;
  std::string text;
  std::vector<std::size_t> alone;
  for (std::size_t c = begin; c < end; ++c) {
    const Cell& cell = row[c];
    // The wide character before it already fills this column, so it adds no text.
    if (cell.covered) continue;
    if (cell.text == 0) {
      conio::append_utf8(text, conio::cp437_glyph(cell.byte));
    } else if (fonts != nullptr && !fonts->first_has(cell.text)) {
      // The space holds the column, so that the characters after it keep their places; the real
      // one is drawn over it by show_alone.
      text.push_back(' ');
      alone.push_back(c);
    } else {
      conio::append_utf8(text, cell.text);
    }
  }
  for (const std::size_t c : alone) show_alone(cr, *fonts, row[c], c, top);
  const Cell& style = row[begin];
  cairo_save(cr);
  cairo_set_font_face(cr, faces.get(style.bold, style.italic));
  cairo_translate(cr, static_cast<double>(begin) * kColumnPoints, top + kBaseline);
  // Scaled after the move to the column, so the letters widen from the run's left edge and the
  // edge itself stays put.
  if (style.double_width) cairo_scale(cr, 2, 1);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void text_row(cairo_t* cr, const Faces& faces, FallbackFonts* fonts, const std::vector<Cell>& row,
              double top) {
  std::size_t c = 0;
  while (c < row.size()) {
    if (!is_letter(row[c])) {
      ++c;
      continue;
    }
    // Steps by columns(), so a wide cell takes the covered cell after it along; tested by itself,
    // that cell would end the run, as is_letter refuses it.
    std::size_t end = c + static_cast<std::size_t>(row[c].columns());
    while (end < row.size() && is_letter(row[end]) && same_style(row[end], row[c])) {
      end += static_cast<std::size_t>(row[end].columns());
    }
    // A wide cell in the last column would carry the end past the row.
    if (end > row.size()) end = row.size();
    show_run(cr, faces, fonts, row, c, end, top);
    c = end;
  }
}

// The strokes of one weight, in page points.
class Strokes {
 public:
  // Ends are stored low to high, which merged relies on. Comparing for equality is enough here,
  // because both ends of a straight stroke get their shared coordinate from the same sum.
  void add(double x0, double y0, double x1, double y1) {
    if (y0 == y1) {
      horizontal_.push_back({std::min(x0, x1), y0, std::max(x0, x1), y0});
    } else if (x0 == x1) {
      vertical_.push_back({x0, std::min(y0, y1), x0, std::max(y0, y1)});
    } else {
      other_.push_back({x0, y0, x1, y1});
    }
  }
  void add_box(BoxArms arms, double hw, double hh, double gap, double cx, double cy) {
    // Emptied, not made anew, so that its memory serves each box cell in turn.
    scratch_.clear();
    add_box_segments(arms, hw, hh, gap, cx, cy, scratch_);
    for (const Segment& s : scratch_) add(s.x0, s.y0, s.x1, s.y1);
  }
  // As few lines as the strokes make: those that meet end to end on one
  // line are one (a frame of a hundred cells is a dozen lines).
  std::vector<Segment> lines() {
    std::vector<Segment> out;
    merged(
        horizontal_, [](const Segment& s) { return std::pair(s.y0, s.x0); },
        [](const Segment& s) { return s.x0; }, [](const Segment& s) { return s.x1; },
        [](Segment& s, double end) { s.x1 = end; }, out);
    merged(
        vertical_, [](const Segment& s) { return std::pair(s.x0, s.y0); },
        [](const Segment& s) { return s.y0; }, [](const Segment& s) { return s.y1; },
        [](Segment& s, double end) { s.y1 = end; }, out);
    out.insert(out.end(), other_.begin(), other_.end());
    return out;
  }

 private:
  template <class Key, class Start, class End, class Extend>
  static void merged(std::vector<Segment>& all, Key key, Start start, End end, Extend extend,
                     std::vector<Segment>& out) {
    // Sorted by line and then by start, strokes that can meet are neighbours and one pass is
    // enough. On one line, 0 to 4, 4 to 8 and 10 to 12 come out as 0 to 8 and 10 to 12.
    std::sort(all.begin(), all.end(),
              [&](const Segment& a, const Segment& b) { return key(a) < key(b); });
    constexpr double kTouch = 1e-6;
    for (std::size_t i = 0; i < all.size();) {
      Segment run = all[i++];
      // The line's own coordinate must match exactly, while the ends may miss each other by
      // kTouch, since rounding differs from cell to cell.
      while (i < all.size() && key(all[i]).first == key(run).first &&
             start(all[i]) <= end(run) + kTouch) {
        // The larger end is kept, because a stroke may lie wholly within the run and would
        // otherwise shorten it.
        extend(run, std::max(end(run), end(all[i])));
        ++i;
      }
      out.push_back(run);
    }
  }
  std::vector<Segment> horizontal_, vertical_, other_, scratch_;
};

void box_cell(Strokes& strokes, const Cell& cell, double x, double top,
              const DrawOptions& options) {
  // Half of the cell's full width, so the strokes of a wide cell reach the edges of both columns
  // and meet their neighbours there.
  const double hw = kColumnPoints * cell.columns() / 2;
  const double hh = kRowPoints / 2;
  strokes.add_box(box_arms(cell.byte), hw, hh, options.double_gap, x + hw, top + hh);
}

void underline_cell(Strokes& strokes, const Cell& cell, double x, double top) {
  strokes.add(x, top + kUnderline, x + kColumnPoints * cell.columns(), top + kUnderline);
}

// Box lines (and underlines) of one weight, as few lines as they make.
std::vector<Segment> lines_of(const Page& page, bool bold, const DrawOptions& options) {
  Strokes strokes;
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    const double top = static_cast<double>(r) * kRowPoints;
    const auto& row = page.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      // Each weight is gathered in a pass of its own, as one call of stroke has one line width.
      if (cell.covered || cell.bold != bold) continue;
      const double x = static_cast<double>(c) * kColumnPoints;
      if (is_box_drawing(cell.byte)) box_cell(strokes, cell, x, top, options);
      if (cell.underline) underline_cell(strokes, cell, x, top);
    }
  }
  return strokes.lines();
}

// What the page's lines are drawn from: its box-drawing and underlined
// cells, as bytes.
std::string line_key(const Page& page) {
  // Six bytes a cell: row and column, low byte first (row 300 is 0x2C, 0x01), the character byte
  // and the style flags. Text leaves no trace, so labels with the same frame and other words share
  // a key. The strokes also depend on options.double_gap, which is not in the key, so one cache
  // goes with one gap.
  std::string key;
  key.reserve(1024);
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    const auto& row = page.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.covered || (!is_box_drawing(cell.byte) && !cell.underline)) continue;
      // A frame has hundreds of these: each is appended whole.
      const std::array<char, 6> entry = {
          static_cast<char>(r & 0xFF),
          static_cast<char>((r >> 8) & 0xFF),
          static_cast<char>(c & 0xFF),
          static_cast<char>((c >> 8) & 0xFF),
          static_cast<char>(cell.byte),
          static_cast<char>((cell.bold ? 1 : 0) | (cell.double_width ? 2 : 0) |
                            (cell.underline ? 4 : 0))};
      key.append(entry.data(), entry.size());
    }
  }
  return key;
}

// The lines joined end to end where they meet (the corners of a frame):
// a rectangle is one closed path, not four lines.
std::vector<LineCache::Path> joined(std::vector<Segment> lines) {
  constexpr double kTouch = 1e-6;
  const auto same = [](double x0, double y0, double x1, double y1) {
    return std::abs(x0 - x1) < kTouch && std::abs(y0 - y1) < kTouch;
  };
  std::vector<bool> used(lines.size(), false);
  std::vector<LineCache::Path> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    LineCache::Path path;
    path.points = {{lines[i].x0, lines[i].y0}, {lines[i].x1, lines[i].y1}};
    for (bool grew = true; grew;) {
      grew = false;
      const auto [x, y] = path.points.back();
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (used[j]) continue;
        const Segment& s = lines[j];
        if (same(s.x0, s.y0, x, y)) {
          path.points.emplace_back(s.x1, s.y1);
        } else if (same(s.x1, s.y1, x, y)) {
          path.points.emplace_back(s.x0, s.y0);
        } else {
          continue;
        }
        used[j] = true;
        grew = true;
        break;
      }
    }
    const auto [x0, y0] = path.points.front();
    const auto [xn, yn] = path.points.back();
    // More than two points are asked for, so that a single line of no length is not taken for a
    // closed path.
    if (path.points.size() > 2 && same(x0, y0, xn, yn)) {
      path.points.pop_back();
      path.closed = true;
    }
    out.push_back(std::move(path));
  }
  return out;
}

void stroke(cairo_t* cr, const std::vector<LineCache::Path>& paths, double width) {
  if (paths.empty()) return;
  for (const LineCache::Path& path : paths) {
    cairo_move_to(cr, path.points.front().first, path.points.front().second);
    for (std::size_t k = 1; k < path.points.size(); ++k) {
      cairo_line_to(cr, path.points[k].first, path.points[k].second);
    }
    // Closing gives the first corner a proper join like the others, where two loose ends would
    // only have caps.
    if (path.closed) cairo_close_path(cr);
  }
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void stroke_lines(cairo_t* cr, const Page& page, const DrawOptions& options) {
  LineCache::Lines own;
  const LineCache::Lines* lines = nullptr;
  std::string key;
  // The key is built only when there is a cache to ask.
  if (options.lines != nullptr) {
    key = line_key(page);
    lines = options.lines->find(key);
  }
  if (lines == nullptr) {
    own.normal = joined(lines_of(page, false, options));
    own.bold = joined(lines_of(page, true, options));
    // `lines` points into the cache or at `own`; after the move `own` is empty and must not be
    // drawn from.
    lines = options.lines != nullptr ? &options.lines->add(std::move(key), std::move(own)) : &own;
  }
  stroke(cr, lines->normal, options.line_width);
  stroke(cr, lines->bold, options.bold_line_width);
}

}  // namespace

PageFonts::PageFonts(const char* family) {
  for (int bold = 0; bold < 2; ++bold) {
    for (int italic = 0; italic < 2; ++italic) {
      faces_[bold][italic] = cairo_toy_font_face_create(
          family, italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
          bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
  }
}

// Gives up this object's reference to each face; a context that has one set holds a reference of
// its own.
PageFonts::~PageFonts() {
  for (auto& pair : faces_) {
    for (cairo_font_face_t* face : pair) cairo_font_face_destroy(face);
  }
}

// Measures "0" at size 1 and scales it up to a column: an advance of 0.6 would need size 12 for a
// column of 7.2 points. One digit speaks for the whole font, so the font has to be fixed-width.
// The answer is kept after the first call, and that context should already have metric hinting
// off, as rounding so small an advance would spoil it. A font that reports no advance gets 12.
double PageFonts::size(cairo_t* cr) const {
  if (size_ > 0) return size_;
  cairo_save(cr);
  cairo_set_font_face(cr, get(false, false));
  cairo_set_font_size(cr, 1.0);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "0", &extents);
  cairo_restore(cr);
  size_ = extents.x_advance > 0 ? kColumnPoints / extents.x_advance : 12.0;
  return size_;
}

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
  // The current path is not part of what cairo_save keeps, so one left by the caller would be
  // stroked with the lines.
  cairo_new_path(cr);
  // Square caps run half a line width past each end, which fills the corner where separate paths
  // meet.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  stroke_lines(cr, page, options);

  // Advances exactly one column, whatever the device's pixel grid.
  cairo_font_options_t* font_options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, font_options);
  cairo_font_options_destroy(font_options);
  // Declared out here because `faces` refers to it until the last row is drawn.
  std::unique_ptr<PageFonts> own_faces;
  if (options.fonts == nullptr) own_faces = std::make_unique<PageFonts>(options.font_family);
  const PageFonts& faces = options.fonts != nullptr ? *options.fonts : *own_faces;
  // The size whose advance is one column.
  cairo_set_font_size(cr, faces.size(cr));
  cairo_set_font_face(cr, faces.get(false, false));
  // Fonts for other scripts are looked up only for a page that has them.
  FallbackFonts* fonts = options.fallback;
  std::unique_ptr<FallbackFonts> own;
  // For a page without such characters `fonts` may stay null; show_run tests it before use.
  if (fonts == nullptr && has_text(page)) {
    own = std::make_unique<FallbackFonts>(options.font_family);
    fonts = own.get();
  }
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    text_row(cr, faces, fonts, page.rows[r], static_cast<double>(r) * kRowPoints);
  }
  cairo_restore(cr);
}

}  // namespace render
