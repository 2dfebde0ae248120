#pragma once
// Draws a page of cells with cairo, at the printer's scale in points from
// the current transform: a column 7.2 units wide, a row 12 units high, the
// page's top left at the origin. Scale or translate first to place it.
#include <cairo.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/box.hpp"
#include "render/fallback_fonts.hpp"
#include "render/page.hpp"

namespace render {

// The four faces (normal, bold, oblique, both) of the label's family and
// the size whose advance is one column: made once to draw many pages.
class PageFonts {
 public:
  explicit PageFonts(const char* family);
  ~PageFonts();
  PageFonts(const PageFonts&) = delete;
  PageFonts& operator=(const PageFonts&) = delete;
  cairo_font_face_t* get(bool bold, bool italic) const { return faces_[bold][italic]; }
  // Measured on the first page drawn.
  double size(cairo_t* cr) const;

 private:
  cairo_font_face_t* faces_[2][2] = {};
  mutable double size_ = 0;
};

// The box lines of pages drawn before, by their box-drawing cells: a run
// of labels in one frame works its lines out once.
class LineCache {
 public:
  // A line through corners, closed when it comes back to its start.
  struct Path {
    std::vector<std::pair<double, double>> points;
    bool closed = false;
  };
  struct Lines {
    std::vector<Path> normal, bold;
  };
  const Lines* find(const std::string& key) const {
    const auto found = lines_.find(key);
    return found == lines_.end() ? nullptr : &found->second;
  }
  const Lines& add(std::string key, Lines lines) {
    if (lines_.size() >= kKept) lines_.clear();
    return lines_.emplace(std::move(key), std::move(lines)).first->second;
  }

 private:
  static constexpr std::size_t kKept = 64;
  std::unordered_map<std::string, Lines> lines_;
};

struct DrawOptions {
  const char* font_family = "DejaVu Sans Mono";  // looked up through fontconfig
  double line_width = 0.6;                       // box lines, in points
  double bold_line_width = 0.85;                 // box lines printed double-struck or emphasized
  double double_gap = 1.3;        // a double line's strokes either side of its centre
  bool white_background = false;  // fill the page's extent white first
  // Fonts for the characters of Cell::text the family lacks; made for the
  // page when not given (give one to draw many pages).
  FallbackFonts* fallback = nullptr;
  // The faces of font_family, made for the page when not given.
  const PageFonts* fonts = nullptr;
  // Where the box lines of earlier pages are kept, if anywhere.
  LineCache* lines = nullptr;
};

void draw_page(cairo_t* cr, const Page& page, const DrawOptions& options = {});

// A page's size in points (Page::columns() by Page::row_count()).
struct Size {
  double width = 0;
  double height = 0;
};
Size page_size(const Page& page);
// The points a box of cells covers, from the page's top left.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};
Rect cell_rect(const CellBox& box);

}  // namespace render
