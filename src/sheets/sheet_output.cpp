/*
 * Sends each sheet of a run to its destination: a page of a PDF, a label in a printer's language,
 * or one picture kept in the caller's string. The constructor opens at most one of the two
 * writers, and with neither open sheet() makes a picture. finish() must follow the last sheet,
 * since it closes whichever writer is open.
 */
#include "sheets/sheet_output.hpp"

#include "render/surfaces.hpp"
#include "sheets/alignment.hpp"

namespace tagsmith::sheets {

std::string sheet_picture(const SheetFormat& format, const stock::Size& page, int sheets,
                          const std::function<void(cairo_t*, int sheet)>& draw) {
  const render::Size size{page.width, page.height};
  // The white goes down before anything else is drawn, and the save and restore keep its colour
  // out of the state that draw sees.
  const auto first_on_white = [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
    cairo_restore(cr);
    draw(cr, 0);
  };
  switch (format.kind) {
    case SheetFormat::Kind::png: return render::png_picture(size, format.dpi, first_on_white);
    case SheetFormat::Kind::svg: return render::svg_picture(size, first_on_white);
    default:
      return render::pdf_document(
          sheets, [&](int) { return size; }, draw);
  }
}

std::string alignment_picture(const SheetFormat& format, const stock::Stock& stock) {
  return sheet_picture(format, stock.page, 1,
                       [&stock](cairo_t* cr, int) { draw_alignment(cr, stock); });
}

SheetOutput::SheetOutput(const SheetFormat& format, const stock::Size& page, const RunPages& pages,
                         OutputSink& sink, std::string& held, const Write& out)
    : format_(format), page_(page), pages_(pages), held_(held) {
  if (format.kind == SheetFormat::Kind::pdf) pdf_.emplace(page, sink);
  if (format.kind == SheetFormat::Kind::language) {
    // The cast drops any fraction of the dpi. Without `out`, the labels are appended to the
    // caller's string, which must outlive this object.
    labels_.emplace(format.language, static_cast<int>(format.dpi),
                    out ? out : Write([&held](std::string_view bytes) { held.append(bytes); }));
  }
}

void SheetOutput::sheet(const Paint& paint, int sheet) {
  // Sheets count from 0 and chosen pages from 1, so sheet 0 asks for page 1.
  if (!pages_.drawn(static_cast<std::size_t>(sheet) + 1)) return;
  if (pdf_) {
    pdf_->page(paint);
  } else if (labels_) {
    labels_->label(page_.width, page_.height, paint);
  } else if (!pictured_) {
    held_ = sheet_picture(format_, page_, 1, [&paint](cairo_t* cr, int) { paint(cr); });
    pictured_ = true;
  }
}

void SheetOutput::empty_sheet() {
  sheet([](cairo_t*) {}, 0);
}

bool SheetOutput::wants_more(int done) const {
  return (pdf_ || labels_ || !pictured_) && !pages_.past_last(static_cast<std::size_t>(done));
}

void SheetOutput::finish() {
  if (pdf_) pdf_->finish();
  if (labels_) labels_->finish();
}

}  // namespace tagsmith::sheets
