// Writes the example label's bytes (tagsmt32's glyph set) to standard
// output, so that the shell tests compare against the one hand-written copy.
#include <cstdio>
#include <string>

#include "support/example_label.hpp"

int main() {
  const std::string label = testing_support::example_label(testing_support::kDoubleFrame);
  return std::fwrite(label.data(), 1, label.size(), stdout) == label.size() ? 0 : 1;
}
