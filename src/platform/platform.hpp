#pragma once
// What the program runs on, as the original ran on one machine: one text
// console, one printer stream, the file system calls of the saves. The
// programs install the real ones at start; tests install their doubles
// with ScopedPlatform.
namespace conio {
struct Console;
}

namespace tagsmith {

class PrinterStream;
struct FileOps;

struct Platform {
  conio::Console* console = nullptr;
  PrinterStream* printer = nullptr;
  const FileOps* files = nullptr;  // null: the system's own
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
