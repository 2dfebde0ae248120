#include "render/output.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/box.hpp"
#include "render/cairo_handles.hpp"
#include "render/stream.hpp"
#include "text/cp437.hpp"

namespace render {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
void require_pages(const std::vector<Page>& pages) {
  if (pages.empty()) throw RenderError("the printer stream prints no page");
}

Size paper_size(Paper paper, Size own) {
  switch (paper) {
    case Paper::a4: return {210 * kPointsPerMm, 297 * kPointsPerMm};
    case Paper::letter: return {8.5 * 72, 11 * 72};
    case Paper::label: break;
  }
  return own;
}

// The pages one under the other.
Size stack_size(const std::vector<Page>& pages) {
  Size total;
  for (const Page& page : pages) {
    const Size size = page_size(page);
    total.width = std::max(total.width, size.width);
    total.height += size.height;
  }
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
    cairo_translate(cr, 0, page_size(page).height + kRowPoints);
  }
  cairo_restore(cr);
}

void append_glyph(std::string& out, std::uint8_t byte, bool utf8) {
  if (utf8) {
    conio::append_utf8(out, conio::cp437_glyph(byte));
  } else {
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

std::string render_pdf(const std::vector<Page>& pages, const PdfOptions& options) {
  require_pages(pages);
  std::string out;
  const Size first = paper_size(options.paper, page_size(pages.front()));
  Surface surface(
      cairo_pdf_surface_create_for_stream(append_to_string, &out, first.width, first.height));
  check(cairo_surface_status(surface.get()));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tagsmith");
  Context cr(cairo_create(surface.get()));
  for (const Page& page : pages) {
    const Size size = paper_size(options.paper, page_size(page));
    cairo_pdf_surface_set_size(surface.get(), size.width, size.height);
    cairo_save(cr.get());
    if (options.paper != Paper::label) {
      cairo_translate(cr.get(), options.left_mm * kPointsPerMm, options.top_mm * kPointsPerMm);
    }
    draw_page(cr.get(), page, options.draw);
    cairo_restore(cr.get());
    cairo_show_page(cr.get());
  }
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return out;
}

std::string render_png(const std::vector<Page>& pages, double dpi, const DrawOptions& options) {
  require_pages(pages);
  if (!(dpi >= 1 && dpi <= 2400)) throw RenderError("the resolution must be 1 to 2400 dpi");
  const Size size = stack_size(pages);
  const double scale = dpi / 72;
  const double width = std::ceil(size.width * scale - 1e-6);
  const double height = std::ceil(size.height * scale - 1e-6);
  if (width > kMaxPixels || height > kMaxPixels) {
    throw RenderError("the picture would be too large at this resolution");
  }
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                             static_cast<int>(height)));
  check(cairo_surface_status(surface.get()));
  Context cr(cairo_create(surface.get()));
  // White to the last pixel, which the pages' extent may cover only in part.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), scale, scale);
  draw_stack(cr.get(), pages, options);
  check(cairo_status(cr.get()));
  cr.reset();
  std::string out;
  check(cairo_surface_write_to_png_stream(surface.get(), append_to_string, &out));
  return out;
}

std::string render_svg(const std::vector<Page>& pages, const DrawOptions& options) {
  require_pages(pages);
  const Size size = stack_size(pages);
  std::string out;
  Surface surface(
      cairo_svg_surface_create_for_stream(append_to_string, &out, size.width, size.height));
  check(cairo_surface_status(surface.get()));
  Context cr(cairo_create(surface.get()));
  draw_stack(cr.get(), pages, options);
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return out;
}

std::string render_text(const std::vector<Page>& pages, bool utf8) {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out.push_back('\n');
    const Page& page = pages[p];
    if (page.empty()) continue;
    const int rows = page.row_count();
    for (int r = 0; r < rows; ++r) {
      std::string line;
      std::size_t kept = 0;  // bytes of `line` up to its last printed column
      for (const Cell& cell : page.rows[static_cast<std::size_t>(r)]) {
        if (cell.covered) continue;
        append_glyph(line, cell.byte, utf8);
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
    if (!page.empty()) pages.push_back(page);
  }
  if (pages.empty()) throw RenderError("the label prints nothing");
  return render_pdf(pages, options);
}

}  // namespace render
