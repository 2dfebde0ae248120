/*
 * Picks the output format and moves bytes between the companion and files or standard streams.
 * Writing first sorts out the target: standard output, a pipe or a device gets its bytes straight
 * through a descriptor, while other paths go through a replacement that takes effect only when
 * complete. OutputStream does this in pieces: its constructor settles the target, write() and
 * flush() fill it, and finish() has to come last, or a file keeps its old contents.
 */
#include "companion/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "book_edits/book_files.hpp"
#include "companion/commands.hpp"
#include "companion/usage.hpp"
#include "platform/read_all.hpp"
#include "store/datafiles.hpp"
#include "store/replace_file.hpp"

namespace tagsmith::cli {
namespace {

// Only ASCII letters change, whatever the locale, so that format names compare the same
// everywhere.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_stream(const std::string& path) { return path.empty() || path == "-"; }

// The cause is read from errno, so this has to follow the failed call before another one can
// overwrite it.
std::string reason(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// One write() may take only part of the bytes: if 4 of 10 go out, the next round starts at byte 4
// with 6 left. A signal's interruption is retried, and other errors throw.
void write_all(int fd, std::string_view bytes, const std::string& name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(reason("write", name));
    }
    done += static_cast<std::size_t>(n);
  }
}

// EPL and TSPL carry their graphics as raw bytes; ZPL's are text.
bool is_binary(Format format) {
  return format == Format::pdf || format == Format::png || format == Format::epl ||
         format == Format::tspl;
}

void refuse_binary_terminal(bool binary) {
  if (binary && ::isatty(STDOUT_FILENO)) {
    throw Misuse("will not write a binary picture to the terminal; give a file with -o");
  }
}

// Where a file name leads, once it is no data file: the file at the end of
// its links, and whether that is a pipe or a device.
struct Target {
  std::string end;
  bool device = false;
};
// The data file check comes before the links are followed and before anything is opened. A path
// that does not exist yet fails lstat and so counts as a regular file to be made.
Target target_of(const std::string& path) {
  refuse_data_file(path);
  const auto end = link_end(path);
  if (!end) throw Failure(path + " was not written: " + end.error().message);
  struct stat st {};
  const bool device =
      ::lstat(end->c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
  return {*end, device};
}

void write_to_device(const std::string& path, const std::string& bytes, bool binary) {
  // Neither O_CREAT nor O_TRUNC is given, so a regular file put here since the lstat is neither
  // made nor emptied. O_NOFOLLOW refuses a link in its place, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) throw Failure(reason("write", path));
  struct stat st {};
  // The type is asked again of the open descriptor, because the path may lead elsewhere by now
  // than when target_of() looked.
  const bool device = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
  if (!device || (binary && ::isatty(fd))) {
    ::close(fd);
    if (device) throw Misuse("will not write a binary picture to a terminal");
    throw Failure(path + " was not written: it changed while being opened");
  }
  try {
    write_all(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // A device may report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) throw Failure(reason("write", path));
}

}  // namespace

bool is_printer_language(Format format) {
  return format == Format::zpl || format == Format::epl || format == Format::tspl;
}

std::optional<Format> format_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "text" || n == "txt") return Format::text;
  if (n == "pdf") return Format::pdf;
  if (n == "png") return Format::png;
  if (n == "svg") return Format::svg;
  if (n == "escp" || n == "prn") return Format::escp;
  if (n == "zpl") return Format::zpl;
  if (n == "epl") return Format::epl;
  if (n == "tspl") return Format::tspl;
  return std::nullopt;
}

std::optional<Format> format_of_file(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "out.d/label" has no extension, while
  // "out.d/label.zpl" gives zpl.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  return format_named(path.substr(dot + 1));
}

Format choose_format(const std::string& format_option, const std::string& output,
                     const std::string& command) {
  // -f wins over the extension: -f png -o label.pdf writes a PNG into label.pdf. An unknown -f is
  // refused even if the extension would do.
  if (!format_option.empty()) {
    if (const auto f = format_named(format_option)) return *f;
    std::string why =
        "unknown format " + format_option + " (pdf, png, svg, text, escp, zpl, epl or tspl)";
    const std::string near =
        nearest_name(format_option, {"pdf", "png", "svg", "text", "escp", "zpl", "epl", "tspl"});
    if (!near.empty()) why += "; did you mean " + near + "?";
    throw Misuse(why + " (tagsmith " + command + " --help lists its options)");
  }
  if (is_stream(output)) return Format::text;
  if (const auto f = format_of_file(output)) return *f;
  throw Misuse("cannot tell the format from the name " + output +
               " (.pdf, .png, .svg, .txt, .prn, .zpl, .epl or .tspl); give the format with -f");
}

void read_input(const std::string& path, const std::function<void(std::string_view)>& take) {
  const bool stdin_ = is_stream(path);
  const std::string name = stdin_ ? "standard input" : path;
  const int fd = stdin_ ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(reason("read", name));
  // Closes the file on every way out, also when `take` throws. For standard input the pointer is
  // null, the deleter does not run and the descriptor stays open.
  const std::unique_ptr<const int, void (*)(const int*)> closer(
      stdin_ ? nullptr : &fd, [](const int* owned) { ::close(*owned); });
  struct stat st {};
  // A directory can be opened for reading and would fail only at the first read, so it is named
  // here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    throw Failure("cannot read " + name + ": it is a directory");
  }
  const auto read = read_pieces(fd, std::size_t{1} << 20, take);
  if (!read) {
    // reason() looks at errno, so the error that read_pieces() returned is put there first.
    errno = read.error().error;
    throw Failure(reason("read", name));
  }
}

std::string read_input(const std::string& path) {
  std::string bytes;
  read_input(path, [&bytes](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

void write_output(const std::string& path, const std::string& bytes, Format format) {
  const bool binary = is_binary(format);
  if (is_stream(path)) {
    refuse_binary_terminal(binary);
    write_all(STDOUT_FILENO, bytes, "standard output");
    return;
  }
  const Target target = target_of(path);
  if (target.device) {
    // A pipe or a device has nothing to replace: the bytes go straight in.
    write_to_device(target.end, bytes, binary);
    return;
  }
  // As the saves do: a full disk or a crash leaves the old file whole.
  if (const auto written = replace_file(path, bytes); !written) {
    throw Failure(path + " was not written: " + written.error().message);
  }
}

// Leaves exactly one way out in use: fd_ for a stream, pipe or device, or file_ for a regular
// file. flush() and finish() tell the two apart by whether file_ is set.
OutputStream::OutputStream(const std::string& path, Format format) : path_(path), format_(format) {
  const bool binary = is_binary(format);
  if (is_stream(path)) {
    refuse_binary_terminal(binary);
    fd_ = STDOUT_FILENO;
    return;
  }
  const Target target = target_of(path);
  if (target.device) {
    fd_ = ::open(target.end.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd_ < 0) throw Failure(reason("write", target.end));
    owned_ = true;
    if (binary && ::isatty(fd_)) throw Misuse("will not write a binary picture to a terminal");
    return;
  }
  auto opened = FileReplacement::open(path);
  if (!opened) throw Failure(path + " was not written: " + opened.error().message);
  file_ = std::move(*opened);
}

// Bytes still in held_ are not written here: without finish() they are lost.
OutputStream::~OutputStream() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void OutputStream::write(std::string_view bytes) {
  held_.append(bytes);
  // The buffer may pass 64 KiB for a moment, as a piece is appended whole before the size is
  // looked at.
  if (held_.size() >= kBuffer) flush();
}

void OutputStream::flush() {
  if (file_) {
    if (const auto written = file_->write(held_); !written) {
      throw Failure(path_ + " was not written: " + written.error().message);
    }
  } else {
    write_all(fd_, held_, path_.empty() || path_ == "-" ? "standard output" : path_);
  }
  held_.clear();
}

void OutputStream::finish() {
  flush();
  if (!file_) {
    if (owned_) {
      // Cleared before the close, so that the destructor does not close the descriptor a second
      // time when the close fails and throws.
      owned_ = false;
      if (::close(fd_) != 0) throw Failure(reason("write", path_));
    }
    return;
  }
  if (const auto committed = file_->commit(); !committed) {
    throw Failure(path_ + " was not written: " + committed.error().message);
  }
}

void write_output(const std::string& path, std::FILE* spool, Format format) {
  OutputStream out(path, format);
  std::rewind(spool);
  char piece[1 << 16];
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, spool)) > 0;) {
    out.write(std::string_view(piece, n));
  }
  // fread returns 0 at the end and on an error alike. Asking before finish() keeps a half-read
  // spool from replacing a regular file.
  if (std::ferror(spool)) throw Failure(path + " was not written: its spooled copy cannot be read");
  out.finish();
}

void refuse_data_file(const std::string& path) {
  if (const auto allowed = book::check_not_data_file(path); !allowed) {
    throw Failure(allowed.error().message + "; nothing was written");
  }
}

}  // namespace tagsmith::cli
