#include "print/glyphs.hpp"
#include "shell/platform.hpp"

#if TAGSMITH_FRAME_DOUBLE
#define TAGSMITH_PROGRAM "tagsmt32"
#define TAGSMITH_GLYPHS tagsmith::double_line_glyphs
#else
#define TAGSMITH_PROGRAM "tagsmt3"
#define TAGSMITH_GLYPHS tagsmith::single_line_glyphs
#endif

int main() { return tagsmith::run_program(TAGSMITH_PROGRAM, TAGSMITH_GLYPHS); }
