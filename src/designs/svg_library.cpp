/*
 * Opens librsvg at run time, looks up the functions that draw an SVG and shares the result as one
 * process-wide instance.
 */
#include "designs/svg_library.hpp"

#include "platform/loaded_library.hpp"

namespace tagsmith::designs {

SvgLibrary::SvgLibrary() {
  handle = open_library(kName);
  // Every function pointer is still null here, so callers test loaded() before using one.
  if (handle == nullptr) return;
  void* h = handle;
  // GLib's two come with librsvg, which needs them.
  const bool all =
      bind_symbol(h, new_from_file, "rsvg_handle_new_from_file") &&
      bind_symbol(h, set_dpi, "rsvg_handle_set_dpi") &&
      bind_symbol(h, intrinsic_size_in_pixels, "rsvg_handle_get_intrinsic_size_in_pixels") &&
      bind_symbol(h, intrinsic_dimensions, "rsvg_handle_get_intrinsic_dimensions") &&
      bind_symbol(h, render_document, "rsvg_handle_render_document") &&
      bind_symbol(h, object_unref, "g_object_unref") && bind_symbol(h, error_free, "g_error_free");
  // The && chain stops at the first symbol that fails, leaving the later pointers null.
  handle = all_or_none(handle, all);
}

const SvgLibrary& svg_library() {
  static const SvgLibrary library;
  return library;
}

}  // namespace tagsmith::designs
