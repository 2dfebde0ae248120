#include <iostream>
#include <string>

#include "label_programs/standard_options.hpp"
#include "platform/settings.hpp"
#include "setup_program/setup.hpp"

namespace {
constexpr const char* kHelp =
    "Asks whether the display is colour or monochrome and writes the answer to\n"
    "tagsmt.cfg in the current directory, for tagsmt32 and tagsmt3.\n"
    "Built as config (the name their message gives); installed as tagsmith-config.\n"
    "\n"
    "  --help     Show this help and exit\n"
    "  --version  Show the version and exit\n";

// config in the build folder, tagsmith-config once installed: the help and
// the version name the program as it was started.
std::string name_of(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "config";
  const std::string path = argv[0];
  return path.substr(path.rfind('/') + 1);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string name = name_of(argc, argv);
  if (const auto status = tagsmith::standard_options(argc, argv, name.c_str(), kHelp)) {
    return *status;
  }
  return tagsmith::run_config(std::cin, std::cout, tagsmith::settings::kConfigFile);
}
