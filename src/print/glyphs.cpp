#include "print/glyphs.hpp"

namespace tagsmith {

const GlyphSet double_line_glyphs = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xCC, 0xB9, 0xCD};
// The divider band stays a double line between single-line borders.
const GlyphSet single_line_glyphs = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC6, 0xB5, 0xCD};

namespace {
const GlyphSet* g_glyphs = &double_line_glyphs;
}

const GlyphSet& frame_glyphs() { return *g_glyphs; }
void select_glyphs(const GlyphSet& glyphs) { g_glyphs = &glyphs; }

}  // namespace tagsmith
