#pragma once
#include <string>

namespace tagsmith {

// "dir/name" -> "dir" ("." for a bare name); "dir/name" -> "name".
std::string directory_of(const std::string& path);
std::string base_name(const std::string& path);

// 32 hex digits from the kernel's random source: a name part no other
// process, PID namespace or machine sharing the folder will pick.
std::string random_name_part();

// This machine's name as it may stand in a file name ("-" and "/" are
// not in it).
std::string host_name();

}  // namespace tagsmith
