#pragma once
// The machine's edge that tests swap: the text console the screens draw on
// and read keys from, the file system calls of the saves, and the clock
// their lock waits are measured by. The label
// programs install their console at start; tests install their doubles
// with ScopedPlatform. The printer and the frame glyphs are no part of it:
// the programs hand them to the code that prints.
namespace conio {
struct Console;
}

namespace tagsmith {

struct FileOps;
struct Clock;

struct Platform {
  conio::Console* console = nullptr;
  const FileOps* files = nullptr;  // null: the system's own
  const Clock* clock = nullptr;    // null: the system's steady clock
};

const Platform& platform();

// Puts a platform in place for its lifetime and the previous one back after.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(const Platform& replacement);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform previous_;
};

}  // namespace tagsmith
