#pragma once
// Owning handles for cairo's surfaces and contexts, and the two helpers every
// picture writer needs: a write function that collects the output in a
// string, and a status check that throws RenderError.
#include <cairo.h>

#include <memory>
#include <string>

#include "platform/settings.hpp"

namespace render {

// A picture's side, and its pixels in all (a PNG is drawn whole in memory).
using tagsmith::settings::kMaxPicturePixels;
using tagsmith::settings::kMaxPixels;

// Throws RenderError, with the figures, for a picture of more pixels than
// kMaxPicturePixels or wider or taller than kMaxPixels.
void check_picture_size(double width, double height, double dpi);

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A cairo_write_func_t whose closure is a std::string to append to.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length);

// Throws RenderError with cairo's own words unless the status is success.
void check(cairo_status_t status);

}  // namespace render
