#pragma once
// What the companion reads and writes: whole files, or the standard streams.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/replace_file.hpp"

namespace tagsmith::cli {

enum class Format { text, pdf, png, svg, escp, zpl, epl, tspl };

// zpl, epl and tspl: a label printer's language.
bool is_printer_language(Format format);

// A format's name as -f takes it; nullopt for an unknown name.
std::optional<Format> format_named(std::string_view name);
// The format a file name's extension stands for.
std::optional<Format> format_of_file(std::string_view path);
// The format from -f, else from -o's extension, else text. Throws Failure
// when -o's extension says nothing.
// `command` names the subcommand whose --help a wrong format is sent to.
Format choose_format(const std::string& format_option, const std::string& output,
                     const std::string& command);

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

// A document written as it is made to where write_output would write it,
// for output too large to hold (a batch's sheets, a day's labels for a
// label printer): a file through its temporary file beside it, renamed
// over it by finish(), so that memory stays the same for a page or a
// million; unfinished, the file stays as it was. Standard output, a pipe
// or a device is written straight.
class OutputStream {
 public:
  // Refuses what write_output refuses (throws Failure or Misuse).
  OutputStream(const std::string& path, Format format);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes);  // throws Failure
  void finish();                       // throws Failure

 private:
  std::string path_;
  Format format_;
  void flush();
  static constexpr std::size_t kBuffer = std::size_t{1} << 16;
  int fd_ = -1;                            // a stream, a pipe or a device
  bool owned_ = false;                     // fd_ is ours to close
  std::unique_ptr<FileReplacement> file_;  // a regular file
  std::string held_;  // a buffer's worth: cairo hands its output over a few bytes at a time
};
// The same with the whole of `spool`, copied in pieces: a PDF of any
// length in little memory.
void write_output(const std::string& path, std::FILE* spool, Format format);

// Throws Failure when `path` is add.dta or header.dta of the current
// directory under any name, or of any folder.
void refuse_data_file(const std::string& path);

}  // namespace tagsmith::cli
