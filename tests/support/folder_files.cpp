/*
 * Lists, formats and writes the data files of a test folder.
 */
#include "support/folder_files.hpp"

#include <filesystem>

namespace testing_support {

std::set<std::string> names_in(const std::string& directory, bool with_lock_files) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // The length check asks for at least one character between the leading dot and the suffix:
    // ".add.dta.lock" counts as a lock file, while ".lock" and "..lock" are listed like other
    // names.
    const bool lock_file = name.size() > 6 && name[0] == '.' && name.ends_with(".lock");
    if (with_lock_files || !lock_file) names.insert(name);
  }
  return names;
}

std::string on_disk(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

void write_files(const TempDir& dir, const std::string& header, const std::string& addresses) {
  dir.write("tagsmt.cfg", "C\n");
  dir.write("header.dta", header);
  dir.write("add.dta", addresses);
}

}  // namespace testing_support
