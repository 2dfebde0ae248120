#pragma once
// The two label programs: each one's name and frame, fixed here and handed
// down from its main. They differ in nothing else.
#include "label/glyphs.hpp"

namespace tagsmith {

struct LabelProgram {
  const char* name;
  const char* frame;  // the frame's name in the help
  const GlyphSet& glyphs;
};

inline const LabelProgram kTagsmt32{"tagsmt32", "double-line", double_line_glyphs};
inline const LabelProgram kTagsmt3{"tagsmt3", "single-line", single_line_glyphs};

// --help and --version, or the program itself. Returns the exit status.
int label_program_main(const LabelProgram& program, int argc, char** argv);

}  // namespace tagsmith
