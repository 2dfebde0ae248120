#pragma once
// Where the sheets of a run go as they are drawn: pages of a PDF, labels
// of a label printer's language, or the first sheet as a picture.
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "raster/languages.hpp"
#include "sheets/pdf_stream.hpp"
#include "sheets/run_pages.hpp"
#include "stock/stock.hpp"

namespace tagsmith::sheets {

struct SheetFormat {
  enum class Kind { pdf, png, svg, language };
  Kind kind = Kind::pdf;
  raster::Language language = raster::Language::zpl;  // of Kind::language
  double dpi = 0;                                     // of a PNG, or a label printer's dots
};

using Paint = std::function<void(cairo_t*)>;

// A PNG or SVG shows one sheet, on white; a PDF holds `sheets` pages.
std::string sheet_picture(const SheetFormat& format, const stock::Size& page, int sheets,
                          const std::function<void(cairo_t*, int sheet)>& draw);

// The stock's alignment sheet in that format.
std::string alignment_picture(const SheetFormat& format, const stock::Stock& stock);

class SheetOutput {
 public:
  using Write = std::function<void(std::string_view)>;
  // A PDF's pages go to `sink`; a label printer's labels to `out` where it
  // is given (a run of any length in little memory), else, as a picture
  // does, into `held`. Only the sheets `pages` chooses are drawn.
  SheetOutput(const SheetFormat& format, const stock::Size& page, const RunPages& pages,
              OutputSink& sink, std::string& held, const Write& out);

  // Sheet `sheet` (from 0), drawn by `paint`.
  void sheet(const Paint& paint, int sheet);
  // A run of no labels is one empty sheet.
  void empty_sheet();
  // Whether a sheet after the first `done` is still wanted: a picture
  // shows the first sheet only, and --pages its sheets.
  bool wants_more(int done) const;
  // Ends the PDF (throws render::RenderError when cairo failed) or the
  // labels.
  void finish();

 private:
  SheetFormat format_;
  stock::Size page_;
  const RunPages& pages_;
  std::string& held_;
  std::optional<PdfStream> pdf_;
  std::optional<raster::LabelWriter> labels_;
  bool pictured_ = false;
};

}  // namespace tagsmith::sheets
