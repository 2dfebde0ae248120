#pragma once
#include <cstdint>

namespace tagsmith {

// The code page 437 bytes that draw a label's frame.
struct GlyphSet {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
  std::uint8_t divider_left, divider_right, divider_fill;
};

extern const GlyphSet double_line_glyphs;  // tagsmt32
extern const GlyphSet single_line_glyphs;  // tagsmt3

}  // namespace tagsmith
