#pragma once
// Lengths and sizes of stock files, as written there ("0.5in", "4.65mm",
// "36pt", "8.5x11in"), in points.
#include <optional>
#include <string>
#include <string_view>

#include "render/units.hpp"

namespace tagsmith::stock {

using render::kPointsPerInch;
using render::kPointsPerMm;

struct Size {
  double width = 0;  // points
  double height = 0;
};

// Either the value or why the text is not one.
template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;
};

// One number and its unit: in, mm or pt.
Parsed<double> parse_length(std::string_view text);

// Width then height with one unit ("4x6in"); `named_pages` also takes
// "letter" and "a4".
Parsed<Size> parse_size(std::string_view text, bool named_pages);

// Two lengths "dx,dy" with one unit ("0.5,-1mm").
Parsed<Size> parse_offset(std::string_view text);

// A length for people: inches with up to three decimals, or millimetres
// when the figure is a round number of tenths of a millimetre and not of
// inches.
std::string format_length(double points);

}  // namespace tagsmith::stock
