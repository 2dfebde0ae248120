#include "shell/platform.hpp"

#if TAGSMITH_FRAME_DOUBLE
#define TAGSMITH_PROGRAM "tagsmt32"
#else
#define TAGSMITH_PROGRAM "tagsmt3"
#endif

int main() { return tagsmith::run_program(TAGSMITH_PROGRAM); }
