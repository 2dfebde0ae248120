#pragma once
// Other file operations for the saves, for the scope's lifetime.
#include "store/file_ops.hpp"
#include "support/platform_parts.hpp"

namespace tagsmith {

class ScopedFileOps {
 public:
  explicit ScopedFileOps(const FileOps& ops) : installed_(testing_support::with_files(&ops)) {}
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  ScopedPlatform installed_;
};

}  // namespace tagsmith
