#pragma once
// A PDF of sheets written page by page as they are drawn: only the pages'
// bytes are kept, never their labels.
#include <cairo.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "render/cairo_handles.hpp"
#include "stock/length.hpp"

namespace tagsmith::sheets {

// Where the bytes go as the pages are finished: a string a document is
// handed over in whole (a print job), a file that spools a document of any
// length, or a writer (the output file's temporary file); a writer that
// fails says false.
class OutputSink {
 public:
  using Write = std::function<bool(std::string_view)>;
  explicit OutputSink(std::string* into) : into_(into) {}
  explicit OutputSink(std::FILE* spool) : spool_(spool) {}
  explicit OutputSink(Write write) : write_(std::move(write)) {}
  bool write(const unsigned char* data, std::size_t n) {
    if (write_) return write_(std::string_view(reinterpret_cast<const char*>(data), n));
    if (spool_ != nullptr) return std::fwrite(data, 1, n, spool_) == n;
    into_->append(reinterpret_cast<const char*>(data), n);
    return true;
  }

 private:
  std::string* into_ = nullptr;
  std::FILE* spool_ = nullptr;
  Write write_;
};

class PdfStream {
 public:
  PdfStream(const stock::Size& page, OutputSink& sink);
  void page(const std::function<void(cairo_t*)>& draw);
  // Ends the document; throws render::RenderError when cairo failed.
  void finish();

 private:
  static cairo_status_t put(void* closure, const unsigned char* data, unsigned int length);
  render::Surface surface_;
  render::Context cr_;
};

}  // namespace tagsmith::sheets
