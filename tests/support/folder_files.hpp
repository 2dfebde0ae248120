#pragma once
// A test folder's files: what is in it, and what the programs keep there.
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace testing_support {

// The names of the entries of `directory`; without the lock files of the
// data files (which stay once a save made them) unless `with_lock_files`.
std::set<std::string> names_in(const std::string& directory, bool with_lock_files = false);

// An add.dta as on disk: each line followed by CR LF.
std::string on_disk(const std::vector<std::string>& lines);
template <typename Lines>
std::string on_disk(const Lines& lines) {
  return on_disk(std::vector<std::string>(lines.begin(), lines.end()));
}

// tagsmt.cfg (colour), header.dta and add.dta as given.
void write_files(const TempDir& dir, const std::string& header, const std::string& addresses);

}  // namespace testing_support
