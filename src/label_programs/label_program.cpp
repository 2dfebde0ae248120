/*
 * Shared entry point of the two label programs: it answers the standard options with a help text
 * built for the given program, or else starts the program with its name and frame glyphs.
 */
#include "label_programs/label_program.hpp"

#include <string>

#include "label_programs/run_program.hpp"
#include "label_programs/standard_options.hpp"

namespace tagsmith {
namespace {

std::string help_of(const LabelProgram& program) {
  // The explicit std::string makes the + signs below join strings; two plain character pointers
  // cannot be added.
  return std::string(
             "Keeps a list of shipping addresses and a FROM header, and prints framed\n"
             "labels (") +
         program.frame +
         " frames) on an Epson ESC/P printer.\n"
         "\n"
         "Works in the current directory: add.dta (addresses), header.dta (the FROM\n"
         "header) and tagsmt.cfg (colour or monochrome, written by config).\n"
         "Labels go to descriptor 4 when it is open for writing, as in\n"
         "  " +
         program.name +
         " 4>/dev/usb/lp0\n"
         "and otherwise to the default destination of the print service.\n"
         "\n"
         "  --help     Show this help and exit\n"
         "  --version  Show the version and exit\n";
}

}  // namespace

int label_program_main(const LabelProgram& program, int argc, char** argv) {
  // Kept in a named variable so that the pointer from c_str() stays valid throughout the call
  // below.
  const std::string help = help_of(program);
  // A status here means the options have settled the run, so the screen is never opened; an empty
  // result goes on to the program.
  if (const auto status = standard_options(argc, argv, program.name, help.c_str())) {
    return *status;
  }
  return run_program(program.name, program.glyphs);
}

}  // namespace tagsmith
