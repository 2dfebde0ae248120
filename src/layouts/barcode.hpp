#pragma once
// Barcodes encoded by libzint and drawn as filled rectangles, at a module
// width that scans and with the quiet zone each symbology asks for.
#include <cairo.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith::layouts {

enum class Symbology { code128, ean13, upca, code39, gs1_128, pdf417, qr, datamatrix };

// "code128", "ean13", "upca", "code39", "gs1-128", "pdf417", "qr", "datamatrix".
std::optional<Symbology> symbology_named(std::string_view name);
const char* symbology_name(Symbology symbology);
// As --symbology names it.
const char* symbology_option(Symbology symbology);

// A module's width in points: printed no narrower than `smallest` (below
// it scanners miss bars), no wider than `largest`.
struct ModuleRule {
  double smallest = 0;
  double largest = 0;
  double height = 0;  // the bars of a linear symbol, at least
};
ModuleRule module_rule(Symbology symbology);

struct Bar {
  double x = 0, y = 0, width = 0, height = 0;  // in modules
};

// A symbol in modules, its quiet zone included.
struct Symbol {
  Symbology symbology = Symbology::code128;
  std::string data;
  double width = 0;  // modules
  double height = 0;
  bool linear = true;
  std::vector<Bar> bars;
};

// The symbol of `data`, or why it cannot be one. The data is encoded as
// it is, never normalised: a linear symbol takes only what a scanner gives
// back as written (printable ASCII, and each symbology's own characters),
// QR, Data Matrix and PDF417 carry UTF-8 marked as such (ECI 26); check
// digits and GS1 syntax are libzint's to check.
struct Encoded {
  std::optional<Symbol> symbol;
  std::string refused;
};
Encoded encode(Symbology symbology, const std::string& data);

// The module width that fits the symbol into `width` x `height` points,
// as wide as the rule allows; none when even the smallest does not fit.
// A linear symbol's bars are then as tall as the room (within the rule).
struct Fitted {
  double module = 0;      // points
  double bar_height = 0;  // points, of the whole symbol
};
std::optional<Fitted> fit_symbol(const Symbol& symbol, double width, double height);

// The room the smallest scannable symbol takes, in points.
struct Room {
  double width = 0;
  double height = 0;
};
Room smallest_room(const Symbol& symbol);

// How bars meet the target's dots. A picture of dots (a thermal printer's
// bitmap, a PNG) gets every module a whole number of dots, each bar's edges
// on the grid, so that no bar is rounded wider than its neighbour; a vector
// target (PDF, SVG) gets the bars as fitted.
enum class DotGrid {
  automatic,  // the dots of an image surface, none on a vector one
  none,
  device,  // the target's device units are dots
};

// Draws the symbol with its top-left corner (quiet zone included) at x, y.
void draw_symbol(cairo_t* cr, const Symbol& symbol, const Fitted& fitted, double x, double y,
                 DotGrid grid = DotGrid::automatic);

}  // namespace tagsmith::layouts
