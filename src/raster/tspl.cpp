// TSPL2: the label's size (SIZE) and gap (GAP) in millimetres, a cleared
// buffer (CLS), the picture (BITMAP, a bit of 0 prints) and the count of
// labels (PRINT 1,n).
#include <cstdio>
#include <string>

#include "raster/languages.hpp"

namespace raster {
namespace {

std::string millimetres(int dots, int dpi) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f mm", dots * 25.4 / dpi);
  return text;
}

}  // namespace

std::string tspl_label(const Bitmap& label, int dpi, int copies) {
  const int row_bytes = label.row_bytes();
  std::string out = "SIZE " + millimetres(label.width, dpi) + "," + millimetres(label.height, dpi) +
                    "\r\nGAP 3 mm,0 mm\r\nDIRECTION 0,0\r\n" +
                    "REFERENCE 0,0\r\nCLS\r\nBITMAP 0,0," + std::to_string(row_bytes) + "," +
                    std::to_string(label.height) + ",0,";
  out.reserve(out.size() + label.bits.size() + 32);
  for (const std::uint8_t byte : label.bits) out += static_cast<char>(~byte);
  out += "\r\nPRINT 1," + std::to_string(copies) + "\r\n";
  return out;
}

}  // namespace raster
