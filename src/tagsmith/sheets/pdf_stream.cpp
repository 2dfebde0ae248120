/*
 * Writes a PDF through cairo as its pages are drawn, to a string, standard output or a temporary
 * file that gets the target's name only on commit. cairo hands its bytes to put, which passes them
 * to the sink; a failed write goes back to cairo as an error and surfaces in finish. Call finish
 * before commit, and keep the sink alive as long as the PdfStream, which holds its address.
 */
#include "tagsmith/sheets/pdf_stream.hpp"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "render/output.hpp"

namespace tagsmith::sheets {

OutputSink::OutputSink(const std::string& path) : path_(path) {
  if (path.empty() || path == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  // Beside the file, so that the rename stays on its file system.
  const std::size_t slash = path.rfind('/');
  // "out/a.pdf" gives "out/", and "a.pdf" gives "", the current directory.
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = dir + ".tagsmith-XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    problem_ = path + " cannot be written: " + std::strerror(errno);
    return;
  }
  // Set only once the file exists: a name here tells the destructor to close and remove it.
  temporary_ = name;
  ::fchmod(fd_, 0644);
}

OutputSink::~OutputSink() {
  if (!temporary_.empty()) {
    ::close(fd_);
    ::unlink(temporary_.c_str());
  }
}

bool OutputSink::write(const unsigned char* data, std::size_t n) {
  if (into_ != nullptr) {
    into_->append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  while (n > 0 && !problem_) {
    const ssize_t put = ::write(fd_, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      problem_ = (temporary_.empty() ? std::string("standard output") : path_) +
                 " cannot be written: " + std::strerror(errno);
      break;
    }
    // A write may take only part: 1000 of 4096 bytes leaves 3096 for the next turn.
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return !problem_;
}

std::optional<std::string> OutputSink::commit() {
  if (problem_ || temporary_.empty()) return problem_;
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    problem_ = path_ + " cannot be written: " + std::strerror(errno);
    fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return problem_;
  }
  fd_ = -1;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    problem_ = path_ + " cannot be written: " + std::strerror(errno);
    ::unlink(temporary_.c_str());
  }
  // Cleared even when the rename failed, as the file is closed and gone by now and the destructor
  // must not touch it.
  temporary_.clear();
  return problem_;
}

cairo_status_t PdfStream::put(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<OutputSink*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
}

PdfStream::PdfStream(const stock::Size& page, OutputSink& sink)
    : sink_(sink),
      surface_(cairo_pdf_surface_create_for_stream(&PdfStream::put, &sink, page.width, page.height)) {
  render::check(cairo_surface_status(surface_.get()));
  cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "tagsmith");
  cr_.reset(cairo_create(surface_.get()));
}

void PdfStream::page(const std::function<void(cairo_t*)>& draw) {
  cairo_save(cr_.get());
  draw(cr_.get());
  cairo_restore(cr_.get());
  cairo_show_page(cr_.get());
}

void PdfStream::finish() {
  // Drawing errors are kept in the context, so they are read before it is let go; finishing the
  // surface writes the rest, so its status is checked after.
  render::check(cairo_status(cr_.get()));
  cr_.reset();
  cairo_surface_finish(surface_.get());
  render::check(cairo_surface_status(surface_.get()));
}

}  // namespace tagsmith::sheets
