#pragma once
// A PDF of sheets written page by page as they are drawn, to a file (a
// temporary one beside it, renamed over it when whole) or to standard
// output: nothing of it is held in memory.
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

#include "render/cairo_handles.hpp"
#include "tagsmith/stock/length.hpp"

namespace tagsmith::sheets {

// Where the bytes go. A file appears only when commit() says it is whole.
class OutputSink {
 public:
  // `path` empty or "-": standard output.
  explicit OutputSink(const std::string& path);
  // Into a string, for a job that takes its document whole.
  explicit OutputSink(std::string* into) : into_(into) {}
  ~OutputSink();
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  const std::optional<std::string>& problem() const { return problem_; }
  bool write(const unsigned char* data, std::size_t n);
  // Flushed and renamed over the file; the problem if it is not.
  std::optional<std::string> commit();

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::string* into_ = nullptr;
  std::optional<std::string> problem_;
};

class PdfStream {
 public:
  PdfStream(const stock::Size& page, OutputSink& sink);
  void page(const std::function<void(cairo_t*)>& draw);
  // Ends the document; throws render::RenderError when cairo failed.
  void finish();

 private:
  static cairo_status_t put(void* closure, const unsigned char* data, unsigned int length);
  OutputSink& sink_;
  render::Surface surface_;
  render::Context cr_;
};

}  // namespace tagsmith::sheets
