// EPL2: a fresh image buffer (N), the label's width (q) and length with
// its gap (Q) in dots, the picture written straight to the buffer (GW, a
// bit of 0 prints), and the count of labels (P).
#include <string>

#include "raster/languages.hpp"

namespace raster {
namespace {

// The gap between die-cut labels: 3 mm, as the usual rolls have.
int gap_dots(int dpi) { return dots(3.0 * 72.0 / 25.4, dpi); }

}  // namespace

std::string epl_label(const Bitmap& label, int dpi, int copies) {
  const int row_bytes = label.row_bytes();
  std::string out = "\nN\nq" + std::to_string(label.width) + "\nQ" + std::to_string(label.height) +
                    "," + std::to_string(gap_dots(dpi)) + "\nGW0,0," + std::to_string(row_bytes) +
                    "," + std::to_string(label.height) + ",";
  out.reserve(out.size() + label.bits.size() + 16);
  for (const std::uint8_t byte : label.bits) out += static_cast<char>(~byte);
  // The padding past the label's width is white too: the bits above came
  // in as 0 (white) and went out as 1.
  out += "\nP" + std::to_string(copies) + "\n";
  return out;
}

}  // namespace raster
