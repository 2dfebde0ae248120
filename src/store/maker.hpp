#pragma once
// Who made a temporary or lock file: the machine's name, the PID namespace
// and the process id, written into the file's name or contents, so that a
// later program removes the file only when its maker is provably gone.
#include <cstdint>
#include <optional>
#include <string>

namespace tagsmith {

struct Maker {
  std::string host;
  std::uint64_t pid_namespace = 0;
  long pid = 0;
};

Maker this_process();

// "host-namespace-pid", and back.
std::string maker_text(const Maker& maker);
std::optional<Maker> parse_maker(const std::string& text);

// True only when the maker of the file open on `fd` is gone: it ran on this
// machine, and the lock it held on the file while it lived is free, or, on
// filesystems whose locks stay on one mount (FUSE, SMB), no process has its
// id in its PID namespace, which is ours. A maker on another machine is
// never provably gone.
bool maker_gone(const Maker& maker, int fd);

// Holds a lock on `fd` for the maker's lifetime, for the test above.
void mark_alive(int fd);

}  // namespace tagsmith
