#pragma once
// Labels drawn from their text rather than from printer bytes: the
// recipient's lines alone and large (address), a carrier's label with the
// sender small above a rule and room for a barcode (shipping), or the FROM
// header in every cell (return). One text size for a whole run, so that a
// sheet looks even.
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tagsmith/layouts/barcode.hpp"
#include "tagsmith/layouts/text_font.hpp"
#include "tagsmith/stock/stock.hpp"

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

// One label's text, UTF-8, trailing empty lines left out.
struct LabelText {
  std::vector<std::string> recipient;
  std::vector<std::string> from;
  std::optional<Symbol> barcode;
};

// The width of a line at a text size of 1 pt.
using Measure = std::function<double(const std::string&)>;
// DejaVu Sans and its fallback through cairo, as the labels are drawn.
Measure cairo_measure();

// The text sizes of a run and the room its barcodes take.
struct RunSizes {
  double main = 0;  // the recipient's lines, or the FROM lines of return labels
  double from = 0;  // the sender's lines of shipping labels
};

// The sizes for every label of the run in a cell of `cell`, or why the
// run cannot go on that stock (text below the smallest size, a barcode
// that does not fit).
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
