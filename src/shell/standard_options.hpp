#pragma once
// --help and --version: the only arguments the label programs and config
// take. Kept out of the libraries so a normal start does no more than look
// at argc.
#include <cstdio>
#include <cstring>
#include <optional>

namespace tagsmith {

// The exit status when the arguments ask for help or the version, or are
// wrong; nullopt when there are none and the program should run.
inline std::optional<int> standard_options(int argc, char** argv, const char* name,
                                           const char* help) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("Usage: %s [--help | --version]\n\n%s", name, help);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (Tagsmith) %s\n", name, TAGSMITH_VERSION);
    return 0;
  }
  std::fprintf(stderr, "Usage: %s [--help | --version]\n", name);
  return 2;
}

}  // namespace tagsmith
