#pragma once
// The label model: one value a label, built once, from which every printer
// draws it. Its ESC/P bytes are here; its picture (the cells on paper) is
// render::label_page. Where the label goes is the caller's business.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "label/glyphs.hpp"

namespace tagsmith {

// One line of the FROM header or of the address.
struct LabelLine {
  // As typed, UTF-8 in composed form.
  std::string text;
  // As a code page 437 printer gets it, without the newline: one byte a
  // character of `text`, '?' standing for one the code page lacks.
  std::string bytes;
};

// A line whose text is what its code page 437 bytes show.
LabelLine line_of_bytes(std::string_view bytes);
// A line typed as `text`, printed as `bytes`. Where the two do not pair
// one character to one byte (a transliterated line), the picture shows the
// bytes.
LabelLine typed_line(std::string text, std::string bytes);

using LabelLines = std::array<LabelLine, 5>;

struct Label {
  LabelLines from;    // the FROM header; its first line printed double width
  LabelLines to;      // the address; likewise
  int width = 50;     // columns between the left and right borders
  GlyphSet glyphs{};  // the frame's
};

// The width rule: the inner width of a label whose widest first line, of
// the header's and of every address's up to and including this label's
// (in table order), holds `widest_first_line` bytes.
int label_width_for(std::size_t widest_first_line);

// The label of the address `to` under the FROM header `from`, in the frame
// `glyphs`; `widest_earlier` is the longest first line of the addresses
// before it (0 for none).
Label make_label(const GlyphSet& glyphs, LabelLines from, LabelLines to,
                 std::size_t widest_earlier = 0);

// The label's printer stream: ESC/P and code page 437, nothing added.
std::string escp_bytes(const Label& label);

// The rows of a label from the top frame line, for anyone who draws it:
// the FROM header's lines start at kFromRow, the address's at kToRow, and
// the label is kRows rows high.
inline constexpr int kFromRow = 2;
inline constexpr int kToRow = 10;
inline constexpr int kRows = 16;

}  // namespace tagsmith
