#pragma once
// Labels drawn from their text rather than from printer bytes: the
// recipient's lines alone and large (address), a carrier's label with the
// sender small above a rule and room for a barcode (shipping), or the FROM
// header in every cell (return). One text size for a whole run, so that a
// sheet looks even; a label whose line does not fit at it has that line
// wrapped at a space where there is room below, or is set smaller.
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/barcode.hpp"
#include "layouts/text_font.hpp"
#include "stock/stock.hpp"

namespace tagsmith::layouts {

enum class Kind { framed, address, shipping, return_address };

// "framed", "address", "shipping", "return".
std::optional<Kind> kind_named(std::string_view name);
const char* kind_name(Kind kind);

// Below this the text does not read; larger than that it is a poster.
inline constexpr double kSmallestText = 6.0;
inline constexpr double kLargestText = 36.0;
// The sender's block of a shipping label.
inline constexpr double kFromText = 9.0;

// One label's text, UTF-8, empty lines closed up.
struct LabelText {
  std::vector<std::string> recipient;
  std::vector<std::string> from;
  std::optional<Symbol> barcode;
  // To name a line that cannot be set: the label ("row 7", "entry 3") and
  // each recipient line's template line (none: 1, 2, ...), which is
  // --lineN's when `templated`, else the file's column or the record's line.
  std::string where;
  std::vector<int> lines;
  bool templated = false;
};

// "row 7, --line3": the label's line k (from 0, as drawn before wrapping).
std::string line_name(const LabelText& label, std::size_t k);

// The width of a line at a text size of 1 pt.
using Measure = std::function<double(const std::string&)>;
// DejaVu Sans and its fallback through cairo, as the labels are drawn.
Measure cairo_measure();

// The text sizes of a run and the room its barcodes take.
struct RunSizes {
  double main = 0;  // the recipient's lines, or the FROM lines of return labels
  double from = 0;  // the sender's lines of shipping labels
};

// Lines set in a room: each line wider than the room wrapped at its spaces
// while the lines fit below, otherwise all set smaller, down to the
// smallest size; `unfit` is the line (from 0) that fits even so at no size
// that reads.
struct SetText {
  std::vector<std::string> lines;
  double size = 0;
  std::optional<std::size_t> unfit;
};
SetText set_text(const std::vector<std::string>& lines, double width, double height, double size,
                 const Measure& measure);

// The size of a run is the one at which the labels' lines fit as the
// printer's label holds them: their first five lines, up to the 39th
// character. A longer or further line wraps or sets its label smaller.
inline constexpr std::size_t kRunLines = 5;
inline constexpr std::size_t kRunCharacters = 39;

// The sizes for every label of the run in a cell of `cell`, or why the
// run cannot go on that stock (a label's line below the smallest size, a
// barcode that does not fit).
struct RunFit {
  RunSizes sizes;
  std::string refused;
};
RunFit fit_run(Kind kind, const std::vector<LabelText>& labels, const stock::Stock& stock,
               const Measure& measure);

// The same a label at a time, for a run too long to hold.
class RunFitter {
 public:
  RunFitter(Kind kind, const stock::Stock& stock, Measure measure);
  // False when this label's barcode does not fit the stock (result() says why).
  bool add(const LabelText& label);
  RunFit result() const;

 private:
  Kind kind_;
  const stock::Stock& stock_;
  Measure measure_;
  RunFit fit_;
};

// Draws one label in its cell.
void draw_label(cairo_t* cr, TextFont& font, Kind kind, const LabelText& label,
                const stock::Rect& cell, double padding, const RunSizes& sizes);

}  // namespace tagsmith::layouts
