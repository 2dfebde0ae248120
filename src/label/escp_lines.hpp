#pragma once
// The pieces of a label's printer stream, shared by the model and the
// stored-line functions of label.hpp.
#include <string>
#include <string_view>

#include "label/glyphs.hpp"

namespace tagsmith::escp {

// One framed text line after its left border: fill, text, fill, right
// border, LF. `stored` is the line's length as a field holds it, newline
// included: the fills are reckoned from it.
void framed_line(std::string& out, const GlyphSet& glyphs, std::string_view text, int stored,
                 int width, bool wide);

// The two lines of the band between the FROM and TO blocks.
void divider(std::string& out, const GlyphSet& glyphs, int width);

}  // namespace tagsmith::escp
