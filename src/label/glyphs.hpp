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

// The set this program draws its labels with, fixed when it is built: each
// program links one of label/frame_double.cpp and label/frame_single.cpp.
const GlyphSet& frame_glyphs();

}  // namespace tagsmith
