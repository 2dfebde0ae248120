#pragma once
// Whole pictures of a printer stream's pages: PDF, PNG, SVG and terminal
// text. Each drawn format comes from draw_page.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "label/label_model.hpp"
#include "render/draw.hpp"
#include "render/page.hpp"
#include "render/units.hpp"

namespace render {

// A picture that cannot be made (no page, too large, a cairo failure).
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Paper { label, a4, letter };

struct PdfOptions {
  Paper paper = Paper::label;  // label: each page the size of its own print
  // On A4 or Letter, the top left of the print from the sheet's top left.
  double left_mm = 10;
  double top_mm = 10;
  DrawOptions draw;
};

// The PDF page of a print of size `own`, in points.
Size paper_size(Paper paper, Size own);

inline constexpr const char* kPdfMimeType = "application/pdf";

// One PDF page per page.
std::string render_pdf(const std::vector<Page>& pages, const PdfOptions& options = {});

// PNG and SVG hold one picture: the pages one under the other, a blank line
// apart, on white.
std::string render_png(const std::vector<Page>& pages, double dpi = kDefaultDpi,
                       const DrawOptions& options = {});
std::string render_svg(const std::vector<Page>& pages, const DrawOptions& options = {});

// For a terminal: each row a line, trailing blanks trimmed, pages a blank
// line apart. UTF-8 with the code page 437 glyphs, or ASCII stand-ins; a
// double-width character fills its two columns.
std::string render_text(const std::vector<Page>& pages, bool utf8);

// The bytes of a label as the print service takes them when the printer
// does not read ESC/P: a PDF of the label's page (a label is one page; a
// stream of several labels gives one page each). Throws RenderError when
// the stream prints nothing.
std::string label_pdf(std::string_view printer_stream, const PdfOptions& options = {});
// A label as a PDF of its own page, drawn from the label itself: the
// characters code page 437 lacks as typed.
std::string label_pdf(const tagsmith::Label& label, const PdfOptions& options = {});

}  // namespace render
