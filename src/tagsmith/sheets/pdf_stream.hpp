#pragma once
// A PDF of sheets written page by page as they are drawn: only the pages'
// bytes are kept, never their labels.
#include <cairo.h>

#include <functional>
#include <string>

#include "render/cairo_handles.hpp"
#include "tagsmith/stock/length.hpp"

namespace tagsmith::sheets {

// Where the bytes go: a string a document is handed over in whole
// (the output file's safe replacement, or a print job).
class OutputSink {
 public:
  explicit OutputSink(std::string* into) : into_(into) {}
  bool write(const unsigned char* data, std::size_t n) {
    into_->append(reinterpret_cast<const char*>(data), n);
    return true;
  }

 private:
  std::string* into_;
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
