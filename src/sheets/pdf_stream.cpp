/*
 * Streams a cairo PDF into an OutputSink as it is produced. The sink is held by address, so it
 * must outlive the stream.
 */
#include "sheets/pdf_stream.hpp"

#include <cairo-pdf.h>

#include "render/output.hpp"

namespace tagsmith::sheets {

cairo_status_t PdfStream::put(void* closure, const unsigned char* data, unsigned int length) {
  // A failed write leaves the surface in an error state, which finish() turns into an exception.
  return static_cast<OutputSink*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
}

PdfStream::PdfStream(const stock::Size& page, OutputSink& sink)
    : surface_(
          cairo_pdf_surface_create_for_stream(&PdfStream::put, &sink, page.width, page.height)) {
  render::check(cairo_surface_status(surface_.get()));
  cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "tagsmith");
  cr_.reset(cairo_create(surface_.get()));
}

void PdfStream::page(const std::function<void(cairo_t*)>& draw) {
  // Keeps one page's transformations from carrying over to the next.
  cairo_save(cr_.get());
  draw(cr_.get());
  cairo_restore(cr_.get());
  cairo_show_page(cr_.get());
}

void PdfStream::finish() {
  // The context's status must be read before it is released; the surface is checked after
  // finishing, since that writes the last bytes.
  render::check(cairo_status(cr_.get()));
  cr_.reset();
  cairo_surface_finish(surface_.get());
  render::check(cairo_surface_status(surface_.get()));
}

}  // namespace tagsmith::sheets
