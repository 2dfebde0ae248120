/*
 * Prints the pages of a printer stream as one string of labels: each page that is not empty is
 * drawn by render::draw_page into a LabelWriter, which folds equal neighbours into one format with
 * a count.
 */
#include "raster/printed_pages.hpp"

#include "render/draw.hpp"
#include "render/fallback_fonts.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"

namespace raster {

std::string pages_in_language(const std::vector<render::Page>& pages, Language language, int dpi) {
  std::string out;
  LabelWriter writer(language, dpi, [&out](std::string_view bytes) { out.append(bytes); });
  render::DrawOptions options;
  // Shared by all the pages; without it draw_page would make its own for each page that needs one.
  render::FallbackFonts fonts(options.font_family);
  options.fallback = &fonts;
  for (const render::Page& page : pages) {
    if (page.empty()) continue;
    const render::Size size = render::page_size(page);
    writer.label(size.width, size.height,
                 [&](cairo_t* cr) { render::draw_page(cr, page, options); });
  }
  writer.finish();
  if (writer.labels() == 0) throw render::RenderError("the label prints nothing");
  return out;
}

std::string stream_in_language(std::string_view printer_stream, Language language, int dpi) {
  return pages_in_language(render::interpret(printer_stream).pages, language, dpi);
}

}  // namespace raster
