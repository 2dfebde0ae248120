#pragma once
// Reads back what a label printer would print from ZPL II, EPL2 or TSPL:
// the graphic commands Tagsmith writes (ZPL ^GF with Z64 or hex data, EPL
// GW, TSPL BITMAP), placed on a label of the size the commands set, and
// the count of each label. Its own code, from the languages' manuals, so
// that a fault in the writer is not read back the same way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct PrintedLabel {
  int width = 0;  // dots
  int height = 0;
  std::vector<std::uint8_t> black;  // width x height, 1 where a dot prints
  int copies = 1;
  bool at(int x, int y) const {
    return black[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] != 0;
  }
};

struct ReadLabels {
  std::vector<PrintedLabel> labels;
  std::string problem;  // empty when every command read well
};

ReadLabels read_zpl(std::string_view zpl);
ReadLabels read_epl(std::string_view epl);
// TSPL gives the label's size in millimetres: dpi turns it into dots.
ReadLabels read_tspl(std::string_view tspl, int dpi);

// The CRC that ZPL's Z64 data carries (CRC-16/XMODEM of the base64 text).
unsigned zpl_crc(std::string_view text);

// A portable bitmap (P4) of the label, for zbarimg.
std::string pbm_of(const PrintedLabel& label);

}  // namespace testing_support
