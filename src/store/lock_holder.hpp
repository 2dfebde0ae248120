#pragma once
// Who made a temporary or lock file: the machine (its machine id and the
// boot), the PID namespace and the process id, written into the file's
// name or contents, so that a later program removes the file only when its
// maker is provably gone. A host name is no such mark: many machines are
// called the same.
#include <cstdint>
#include <optional>
#include <string>

namespace tagsmith {

struct LockHolder {
  std::string machine;  // hex digits of /etc/machine-id and of the boot id; "" unknown
  // Its file is on a local filesystem where it made it: the lock it holds
  // on it is seen by every program of the machine that opens the file there.
  bool local_locks = false;
  std::uint64_t pid_namespace = 0;
  long pid = 0;
};

LockHolder this_process();
// This process as the maker of a file in `folder`.
LockHolder this_process(const std::string& folder);

// This machine and boot, as LockHolder::machine writes it ("" when unknown).
const std::string& this_machine();

// "machine-namespace-pid" ("machine+local-..." for local_locks), and back.
std::string holder_text(const LockHolder& maker);
std::optional<LockHolder> parse_maker(const std::string& text);

// True only when the maker of the file open on `fd` is gone: it ran on this
// very machine and boot, and either both it and we see the file on a local
// filesystem, where the lock it held on the file while it lived is free
// now, or it ran in our PID namespace and no process has its id. An OFD
// lock taken through another mount (FUSE, SMB, NFS) is not seen from the
// local path, so there its state proves nothing. A maker of another
// machine is never provably gone.
bool maker_gone(const LockHolder& maker, int fd);

// Holds a lock on `fd` for the maker's lifetime, for the test above.
void mark_alive(int fd);

}  // namespace tagsmith
