/*
 * Lets the shared option handling look at the arguments first; a status from it ends the program,
 * otherwise the configuration runs on standard input and output and its result becomes the exit
 * status.
 */
#include <iostream>

#include "config/setup.hpp"
#include "shell/standard_options.hpp"

namespace {
constexpr const char* kHelp =
    "Asks whether the display is colour or monochrome and writes the answer to\n"
    "tagsmt.cfg in the current directory, for tagsmt32 and tagsmt3.\n"
    "\n"
    "  --help     Show this help and exit\n"
    "  --version  Show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  if (const auto status = tagsmith::standard_options(argc, argv, "config", kHelp)) {
    return *status;
  }
  return tagsmith::run_config(std::cin, std::cout, "tagsmt.cfg");
}
