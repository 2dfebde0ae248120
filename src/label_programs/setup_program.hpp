#pragma once
#include <string>

namespace tagsmith {

// The name the setup program is started by beside the label program that
// runs from `program_folder`: tagsmith-config where the programs are
// installed (it is there), config in the build folder and otherwise.
std::string setup_program_name(const std::string& program_folder);

// The same for the running program (its folder from /proc/self/exe).
std::string setup_program_name();

}  // namespace tagsmith
