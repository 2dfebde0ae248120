#pragma once
#include <sys/stat.h>

#include <string>

namespace tagsmith {

// Gives the new file `fd` the owner, group, mode, POSIX ACL and other
// extended attributes of the file at `old_path` (described by `old`).
// False when any of them cannot be kept, as for a user who is not the owner.
bool keep_attributes(const std::string& old_path, const struct stat& old, int fd);

// A new file `fd` in `folder`: where the folder is shared with a group (a
// set-group-ID folder or one with a default ACL) it takes the folder's
// group, and where that group may write in the folder, it may write the
// file, whatever the umask. `mode` is the mode the file was asked for.
void share_with_folder_group(int fd, const std::string& folder, mode_t mode);

}  // namespace tagsmith
