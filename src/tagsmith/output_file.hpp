#pragma once
// What the companion reads and writes: whole files, or the standard streams.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/replace_file.hpp"

namespace tagsmith::cli {

enum class Format { text, pdf, png, svg, escp };

// A format's name as -f takes it; nullopt for an unknown name.
std::optional<Format> format_named(std::string_view name);
// The format a file name's extension stands for.
std::optional<Format> format_of_file(std::string_view path);
// The format from -f, else from -o's extension, else text. Throws Failure
// when -o's extension says nothing.
Format choose_format(const std::string& format_option, const std::string& output);

// All of a file, or of standard input when path is empty or "-".
std::string read_input(const std::string& path);
// The same in pieces as they are read, each handed to `take` (which may
// throw): a stream of any length in little memory.
void read_input(const std::string& path, const std::function<void(std::string_view)>& take);
// Writes bytes to the file, or to standard output when path is empty or
// "-". A file is replaced as the saves replace add.dta (a temporary file
// beside it, flushed, renamed over it), through a symbolic link only of
// this user or root; a pipe or device is written straight. add.dta and
// header.dta are refused, as is a binary format for a terminal.
void write_output(const std::string& path, const std::string& bytes, Format format);

// A document written as it is made to where write_output would write it:
// a file through its temporary file, renamed over it by finish(), so that
// memory stays the same for a page or a million; standard output, a pipe
// or a device get it whole at finish(), so that a run that fails midway
// writes nothing anywhere. Dropped unfinished, nothing is written.
class OutputWriter {
 public:
  // Refuses what write_output refuses (throws Failure or Misuse).
  OutputWriter(const std::string& path, Format format);
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  void write(std::string_view bytes);  // throws Failure
  void finish();                       // throws Failure

 private:
  std::string path_;
  Format format_;
  void flush();
  static constexpr std::size_t kBuffer = std::size_t{1} << 16;
  std::unique_ptr<FileReplacement> file_;  // a regular file, or none
  std::string held_;                       // all of it for the others; a buffer's worth for a file
};

// Throws Failure when `path` is add.dta or header.dta of the current
// directory, under any name.
void refuse_data_file(const std::string& path);

}  // namespace tagsmith::cli
