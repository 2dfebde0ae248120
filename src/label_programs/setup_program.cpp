/*
 * Chooses the setup program's name by looking for an executable in the folder that the
 * /proc/self/exe link points into.
 */
#include "label_programs/setup_program.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tagsmith {

std::string setup_program_name(const std::string& program_folder) {
  const std::string installed = program_folder + "/tagsmith-config";
  return ::access(installed.c_str(), X_OK) == 0 ? "tagsmith-config" : "config";
}

std::string setup_program_name() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A link that cannot be read leaves no folder to look in.
  return ec ? "config" : setup_program_name(self.parent_path().string());
}

}  // namespace tagsmith
