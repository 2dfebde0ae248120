#pragma once
// -h, --help and --version: the only arguments the label programs and config
// answer; any other is ignored and the program starts as usual, as the
// original did. Kept out of the libraries so a normal start does no more
// than look at argv.
#include <cstdio>
#include <cstring>
#include <optional>

namespace tagsmith {

// The exit status when an argument asks for help or the version (the
// first such argument), nullopt when the program should run.
inline std::optional<int> standard_options(int argc, char** argv, const char* name,
                                           const char* help) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("Usage: %s [-h | --help | --version]\n\n%s", name, help);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (Tagsmith) %s\n", name, TAGSMITH_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace tagsmith
