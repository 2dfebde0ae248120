/*
 * Creates and removes temporary directories for tests and reads and writes whole files as raw
 * bytes. A ScopedTempDir also changes the current directory of the whole process and puts the
 * earlier one back at its end. Setup and file helpers throw on failure, while the destructors use
 * error codes, since an exception must not leave them.
 */
#include "support/temp_dir.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tagsmith-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; make them removable.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, and changing permissions through a link would alter its target,
    // which may lie outside this directory. The rights are added before the iterator steps on and
    // tries to enter the folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  // The iterator visits what is inside the directory but not the directory itself.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  write_file(file(name), bytes);
}

std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }

bool TempDir::exists(const std::string& name) const { return file_exists(file(name)); }

ScopedTempDir::ScopedTempDir() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir_.path());
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // This runs before dir_ is destroyed, so the directory is no longer the current one when it is
  // removed.
  std::filesystem::current_path(previous_, ec);
}

void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& name) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as existing; an error
  // counts as not existing.
  return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

}  // namespace testing_support
