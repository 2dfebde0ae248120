/*
 * Turns pages of cells into whole documents. PDF gives each page a sheet of its own, PNG and SVG
 * stack the pages in one picture, and all three place the origin and leave the drawing to
 * draw_page. Terminal text is built straight from the cells' bytes, without cairo.
 */
#include "render/output.hpp"

#include <cairo.h>

#include <algorithm>
#include <memory>

#include "render/box.hpp"
#include "render/label_page.hpp"
#include "render/stream.hpp"
#include "render/surfaces.hpp"
#include "text/cp437.hpp"

namespace render {
namespace {

void require_pages(const std::vector<Page>& pages) {
  if (pages.empty()) throw RenderError("the printer stream prints no page");
}

// The pages one under the other.
Size stack_size(const std::vector<Page>& pages) {
  Size total;
  for (const Page& page : pages) {
    const Size size = page_size(page);
    total.width = std::max(total.width, size.width);
    total.height += size.height;
  }
  // One blank row between neighbours: two pages of 20 rows take 240 + 12 + 240 = 492 points. The
  // count is unsigned, so callers run require_pages first; zero pages would wrap round to a huge
  // height.
  total.height += kRowPoints * static_cast<double>(pages.size() - 1);
  return total;
}

void draw_stack(cairo_t* cr, const std::vector<Page>& pages, const DrawOptions& options) {
  const Size size = stack_size(pages);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  cairo_save(cr);
  for (const Page& page : pages) {
    draw_page(cr, page, options);
    // Each page is drawn at the current origin, so the origin moves down past it and the gap; the
    // restore undoes the sum of these moves.
    cairo_translate(cr, 0, page_size(page).height + kRowPoints);
  }
  cairo_restore(cr);
}

void append_glyph(std::string& out, std::uint8_t byte, bool utf8) {
  if (utf8) {
    conio::append_utf8(out, conio::cp437_glyph(byte));
  } else {
    // One byte per column here, while a UTF-8 glyph may take several.
    out.push_back(conio::cp437_ascii(byte));
  }
}

// What fills a wide character's second column: its line where it runs on
// to the right, else a blank.
std::uint8_t second_half(std::uint8_t byte) {
  const BoxArms arms = box_arms(byte);
  if (arms.right == 1) return 0xC4;
  if (arms.right == 2) return 0xCD;
  return ' ';
}

}  // namespace

Size paper_size(Paper paper, Size own) {
  switch (paper) {
    case Paper::a4: return {210 * kPointsPerMm, 297 * kPointsPerMm};
    case Paper::letter: return {8.5 * 72, 11 * 72};
    case Paper::label: break;
  }
  return own;
}

std::string render_pdf(const std::vector<Page>& pages, const PdfOptions& options) {
  require_pages(pages);
  return pdf_document(
      static_cast<int>(pages.size()),
      [&](int n) {
        return paper_size(options.paper, page_size(pages[static_cast<std::size_t>(n)]));
      },
      [&](cairo_t* cr, int n) {
        // Margins apply only on a real sheet: a page cut to its print has no room to shift it. The
        // print is moved, not scaled to fit.
        if (options.paper != Paper::label) {
          cairo_translate(cr, options.left_mm * kPointsPerMm, options.top_mm * kPointsPerMm);
        }
        draw_page(cr, pages[static_cast<std::size_t>(n)], options.draw);
      });
}

std::string render_png(const std::vector<Page>& pages, double dpi, const DrawOptions& options) {
  require_pages(pages);
  return png_picture(stack_size(pages), dpi, [&](cairo_t* cr) {
    // White to the last pixel, which the pages' extent may cover only in part.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    draw_stack(cr, pages, options);
  });
}

std::string render_svg(const std::vector<Page>& pages, const DrawOptions& options) {
  require_pages(pages);
  return svg_picture(stack_size(pages), [&](cairo_t* cr) { draw_stack(cr, pages, options); });
}

// Works from Cell::byte alone: a character held in Cell::text shows as the byte under it.
std::string render_text(const std::vector<Page>& pages, bool utf8) {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out.push_back('\n');
    const Page& page = pages[p];
    // row_count() is at least 1, so without this an empty page would add a blank line of its own.
    if (page.empty()) continue;
    const int rows = page.row_count();
    for (int r = 0; r < rows; ++r) {
      std::string line;
      std::size_t kept = 0;  // bytes of `line` up to its last printed column
      for (const Cell& cell : page.rows[static_cast<std::size_t>(r)]) {
        // The left half has already written both columns.
        if (cell.covered) continue;
        append_glyph(line, cell.byte, utf8);
        // Blanks are written but not counted until something printed follows: double-width A and B
        // build "A B ", and `kept` stops at 3, leaving "A B".
        if (cell.byte != ' ') kept = line.size();
        if (!cell.double_width) continue;
        const std::uint8_t second = second_half(cell.byte);
        append_glyph(line, second, utf8);
        if (second != ' ') kept = line.size();
      }
      line.resize(kept);
      out += line;
      out.push_back('\n');
    }
  }
  return out;
}

std::string label_pdf(std::string_view printer_stream, const PdfOptions& options) {
  const Interpretation printed = interpret(printer_stream);
  std::vector<Page> pages;
  for (const Page& page : printed.pages) {
    // Blank pages are dropped, so PDF page numbers can differ from the stream's.
    if (!page.empty()) pages.push_back(page);
  }
  if (pages.empty()) throw RenderError("the label prints nothing");
  return render_pdf(pages, options);
}

std::string label_pdf(const tagsmith::Label& label, const PdfOptions& options) {
  return render_pdf({label_page(label)}, options);
}

}  // namespace render
