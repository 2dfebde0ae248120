#pragma once
#include "label/glyphs.hpp"

namespace tagsmith {

// Sets up the terminal, the printer stream and the signals, runs the
// program with its labels in `glyphs` and gives everything back. Returns
// the exit status.
int run_program(const char* name, const GlyphSet& glyphs);

}  // namespace tagsmith
