/*
 * An entry point whose name and frame are chosen when it is compiled: TAGSMITH_FRAME_DOUBLE
 * selects one pair of macros, and these are joined into the help text.
 */
#include "shell/run_program.hpp"
#include "shell/standard_options.hpp"

#if TAGSMITH_FRAME_DOUBLE
// Macros and not constants, because only literals are joined with the string pieces beside them.
#define TAGSMITH_PROGRAM "tagsmt32"
#define TAGSMITH_FRAME "double-line"
#else
// Also taken when TAGSMITH_FRAME_DOUBLE is not defined, since #if reads an unknown name as 0.
#define TAGSMITH_PROGRAM "tagsmt3"
#define TAGSMITH_FRAME "single-line"
#endif

namespace {
constexpr const char* kHelp =
    "Keeps a list of shipping addresses and a FROM header, and prints framed\n"
    "labels (" TAGSMITH_FRAME
    " frames) on an Epson ESC/P printer.\n"
    "\n"
    "Works in the current directory: add.dta (addresses), header.dta (the FROM\n"
    "header) and tagsmt.cfg (colour or monochrome, written by config).\n"
    "Labels go to descriptor 4 when it is open for writing, as in\n"
    "  " TAGSMITH_PROGRAM
    " 4>/dev/usb/lp0\n"
    "and otherwise to the default destination of the print service.\n"
    "\n"
    "  --help     Show this help and exit\n"
    "  --version  Show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  if (const auto status = tagsmith::standard_options(argc, argv, TAGSMITH_PROGRAM, kHelp)) {
    return *status;
  }
  return tagsmith::run_program(TAGSMITH_PROGRAM);
}
