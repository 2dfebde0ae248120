/*
 * Makes the single-line glyph set the answer of frame_glyphs().
 */
#include "label/glyphs.hpp"

namespace tagsmith {
const GlyphSet& frame_glyphs() { return single_line_glyphs; }
}  // namespace tagsmith
