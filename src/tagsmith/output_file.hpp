#pragma once
// What the companion reads and writes: whole files, or the standard streams.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The same for output too large to hold (a day's labels for a label
// printer): the bytes go to a temporary file beside `path` as they come,
// and finish() flushes it and renames it over `path`; a stream that is not
// finished leaves `path` as it was. Standard output, a pipe or a device is
// written straight. Where the file is another user's, the bytes are held
// and it is replaced as write_output does.
class OutputStream {
 public:
  OutputStream(const std::string& path, Format format);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  void write(std::string_view bytes);
  void finish();

 private:
  std::string path_;
  Format format_;
  int fd_ = -1;
  bool owned_ = false;  // fd_ is ours to close
  std::string temp_;    // the file written, renamed over target_
  std::string target_;
  std::string held_;  // where the bytes cannot go straight
  bool holding_ = false;
};

// Throws Failure when `path` is add.dta or header.dta of the current
// directory under any name, or of any folder.
void refuse_data_file(const std::string& path);

}  // namespace tagsmith::cli
