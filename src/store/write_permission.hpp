#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tagsmith {

// Whether the user `uid`, member of `groups`, may write the file described
// by `st`, whose POSIX access ACL (system.posix_acl_access, empty for none)
// is `acl`: root, the owner, or one its mode or ACL lets write.
bool may_write(uid_t uid, const std::vector<gid_t>& groups, const struct stat& st,
               const std::string& acl);

// The groups of `uid` as the system knows them.
std::vector<gid_t> groups_of(uid_t uid);

// The access ACL of the file at `path`, empty when it has none.
std::string access_acl(const std::string& path);

}  // namespace tagsmith
