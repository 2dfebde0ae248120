#include "stock/builtin_stock.hpp"

#include <string>
#include <utility>

namespace tagsmith::stock {
namespace {

constexpr double in(double inches) { return inches * kPointsPerInch; }
constexpr double mm(double millimetres) { return millimetres * kPointsPerMm; }

constexpr Size kLetter{in(8.5), in(11)};
constexpr Size kA4{mm(210), mm(297)};

Stock sheet(std::string name, std::vector<std::string> aliases, Size page, std::string page_text,
            Size label, std::string label_text, int across, int down, double left, double top,
            double pitch_x, double pitch_y) {
  Stock s;
  s.name = std::move(name);
  s.aliases = std::move(aliases);
  s.page = page;
  s.page_text = std::move(page_text);
  s.label = label;
  s.label_text = std::move(label_text);
  s.across = across;
  s.down = down;
  s.left = left;
  s.top = top;
  s.pitch_x = pitch_x;
  s.pitch_y = pitch_y;
  s.origin = "built-in";
  return s;
}

// A roll: the page is the label, the printer feeds one at a time.
Stock roll(std::string name, Size label, const std::string& text) {
  return sheet(std::move(name), {}, label, text, label, text, 1, 1, 0, 0, label.width,
               label.height);
}

std::vector<Stock> make_builtin_stock() {
  return {
      // Avery 5163 / 8163 shipping labels, from Avery's template data sheet:
      // top margin 0.5 in, side margins 5/32 in, horizontal pitch 4 3/16 in,
      // vertical pitch 2 in (5/32 + 4 + 3/16 + 4 + 5/32 = 8.5).
      sheet("letter-2x5", {"5163", "8163"}, kLetter, "letter", {in(4), in(2)}, "4x2in", 2, 5,
            in(5.0 / 32), in(0.5), in(4.1875), in(2)),
      // Avery 5164 / 8164: top margin 0.5 in, side margins 5/32 in,
      // horizontal pitch 4 3/16 in, vertical pitch 3 1/3 in (240 pt).
      sheet("letter-2x3", {"5164", "8164"}, kLetter, "letter", {in(4), in(10.0 / 3)}, "4x3.333in",
            2, 3, in(5.0 / 32), in(0.5), in(4.1875), in(10.0 / 3)),
      // Avery 5126 / 8126 half-sheet shipping labels: no margins, two
      // halves of the sheet.
      sheet("letter-1x2", {"5126", "8126"}, kLetter, "letter", {in(8.5), in(5.5)}, "8.5x5.5in", 1,
            2, 0, 0, in(8.5), in(5.5)),
      // Avery L7163 / J8163, from Avery's A4 template data: top margin
      // 15.15 mm, side margins 4.65 mm, horizontal pitch 101.6 mm (2.5 mm
      // gap), vertical pitch 38.1 mm (15.15 + 7 x 38.1 + 15.15 = 297).
      sheet("a4-2x7", {"L7163", "J8163"}, kA4, "a4", {mm(99.1), mm(38.1)}, "99.1x38.1mm", 2, 7,
            mm(4.65), mm(15.15), mm(101.6), mm(38.1)),
      // Avery L7165 / J8165: top margin 13.1 mm, side margins 4.65 mm,
      // pitches 101.6 x 67.7 mm (13.1 + 4 x 67.7 + 13.1 = 297).
      sheet("a4-2x4", {"L7165", "J8165"}, kA4, "a4", {mm(99.1), mm(67.7)}, "99.1x67.7mm", 2, 4,
            mm(4.65), mm(13.1), mm(101.6), mm(67.7)),
      // Avery L7166 / J8166: top margin 8.85 mm, side margins 4.65 mm,
      // pitches 101.6 x 93.1 mm (8.85 + 3 x 93.1 + 8.85 = 297).
      sheet("a4-2x3", {"L7166", "J8166"}, kA4, "a4", {mm(99.1), mm(93.1)}, "99.1x93.1mm", 2, 3,
            mm(4.65), mm(8.85), mm(101.6), mm(93.1)),
      // Direct thermal shipping rolls: the 4 x 6 in carriers' label, its
      // 4 x 3 in half, and the metric 102 x 152 mm of European rolls.
      roll("roll-4x6in", {in(4), in(6)}, "4x6in"),
      roll("roll-4x3in", {in(4), in(3)}, "4x3in"),
      roll("roll-102x152mm", {mm(102), mm(152)}, "102x152mm"),
  };
}

}  // namespace

const std::vector<Stock>& builtin_stock() {
  static const std::vector<Stock> stock = make_builtin_stock();
  return stock;
}

}  // namespace tagsmith::stock
