#pragma once
#include <iosfwd>
#include <string>

namespace tagsmith {

// The setup dialogue: asks whether the display is colour or monochrome and
// writes the answer's letter ("C" or "M") and a newline to `path`.
// Returns the exit status: 0 when written, 1 when input ended or the file
// could not be written.
int run_config(std::istream& in, std::ostream& out, const std::string& path);

}  // namespace tagsmith
