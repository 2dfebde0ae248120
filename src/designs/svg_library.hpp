#pragma once
// librsvg, opened when a design's first SVG is read: linked in, it and the
// GLib, Pango and GIO it pulls in would add milliseconds to every start of
// the companion, for every command, though few runs draw an SVG.
#include <librsvg/rsvg.h>

namespace tagsmith::designs {

struct SvgLibrary {
  static constexpr const char* kName = "librsvg-2.so.2";

  void* handle = nullptr;
  decltype(&rsvg_handle_new_from_file) new_from_file = nullptr;
  decltype(&rsvg_handle_set_dpi) set_dpi = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size_in_pixels = nullptr;
  decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsic_dimensions = nullptr;
  decltype(&rsvg_handle_render_document) render_document = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;

  SvgLibrary();
  // Stays loaded for the life of the process: GLib's types, once
  // registered, are not taken back.
  ~SvgLibrary() = default;
  SvgLibrary(const SvgLibrary&) = delete;
  SvgLibrary& operator=(const SvgLibrary&) = delete;
  bool loaded() const { return handle != nullptr; }
};

// Opened once, on first use; not loaded() when librsvg is not installed.
const SvgLibrary& svg_library();

}  // namespace tagsmith::designs
