#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "result/result.hpp"

namespace tagsmith {

// The file a save of `name` really writes: `name` itself, or the file that a
// chain of symbolic links leads to when every link belongs to this user or
// to root. Anything else (a link of another user, a device, a FIFO, a
// directory) is refused, the reason naming it.
Result<std::string> save_target(const std::string& name);
// Where that chain of links ends, whatever is there (nothing, a file, a
// FIFO, a device); a link of another user is refused as above.
Result<std::string> link_end(const std::string& name);

// Replaces the file `name` with `bytes` without ever leaving it torn: a
// temporary file in the same directory, written, flushed and renamed over
// the old one, with the old one's owner, group, mode, ACL and extended
// attributes. Where the new file cannot have them (the user is not the
// owner), a complete copy is flushed first and the file is then rewritten
// in place; finish_interrupted_rewrite() completes that after a crash.
// A new file gets `create_mode` (less the umask). On failure the old file
// is whole and the reason comes back ("write: No space left on device").
// `before_commit`, when given, is asked just before the file is changed
// (the rename, or the rewrite in place): its failure leaves the file as it
// was and comes back.
using CommitCheck = std::function<Result<>()>;
Result<> replace_file(const std::string& name, std::string_view bytes, mode_t create_mode = 0666,
                      const CommitCheck& before_commit = {});

// A file replaced as replace_file replaces it, its bytes written as they
// are made, so that a document of any size is never held whole: the
// temporary file beside the target takes them, and commit() flushes it and
// renames it over the old file. Dropped uncommitted, the temporary file
// goes and the old file stays as it was. (Where the new file cannot keep
// the old one's attributes, commit() reads it back and rewrites the old
// file in place, as replace_file does.)
class FileReplacement {
 public:
  // Refused as replace_file refuses `name`.
  static Result<std::unique_ptr<FileReplacement>> open(const std::string& name,
                                                       mode_t create_mode = 0666);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  Result<> write(std::string_view bytes);
  Result<> commit();

 private:
  FileReplacement() = default;
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool existed_ = false;
  struct stat old_ {};
  bool attributes_kept_ = true;
  bool committed_ = false;
};

// The housekeeping of a save, done by the holder of the file's lock: a
// rewrite in place that a crash cut short is completed from its copy, and
// temporary files that killed saves left behind are removed (by the lock
// itself, before it makes a temporary file of its own). A copy is
// applied only when it is the interrupted save of this file in its present
// state, made by a user who may write the file; one that is not is left
// alone, never applied, and the text to tell comes back.
std::optional<std::string> finish_interrupted_rewrite(const std::string& target);
void remove_stale_temporaries(const std::string& target);

// Names of the temporary files and of the in-place copy of `target`. A
// temporary file's name says which machine and process made it, so that
// it is removed only when that process is gone.
std::string temporary_prefix(const std::string& target);
std::string temporary_name(const std::string& target);
std::string in_place_copy_name(const std::string& target);

}  // namespace tagsmith
