#pragma once
// Other file operations for the saves, for the scope's lifetime.
#include "store/file_ops.hpp"
#include "support/platform_parts.hpp"

namespace testing_support {

class ScopedFileOps {
 public:
  explicit ScopedFileOps(const tagsmith::FileOps& ops) : installed_(with_files(&ops)) {}
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  tagsmith::ScopedPlatform installed_;
};

}  // namespace testing_support
