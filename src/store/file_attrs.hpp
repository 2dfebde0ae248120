#pragma once
#include <sys/stat.h>

#include <string>

namespace tagsmith {

// Gives the new file `fd` the owner, group, mode, POSIX ACL and other
// extended attributes of the file at `old_path` (described by `old`).
// False when any of them cannot be kept, as for a user who is not the owner.
bool keep_attributes(const std::string& old_path, const struct stat& old, int fd);

}  // namespace tagsmith
