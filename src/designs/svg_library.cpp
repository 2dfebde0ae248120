#include "designs/svg_library.hpp"

#include <dlfcn.h>

namespace tagsmith::designs {
namespace {

template <typename F>
bool bind(void* handle, F& function, const char* name) {
  function = reinterpret_cast<F>(::dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

SvgLibrary::SvgLibrary() {
  handle = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  void* h = handle;
  // GLib's two come with librsvg, which needs them.
  const bool all = bind(h, new_from_file, "rsvg_handle_new_from_file") &&
                   bind(h, set_dpi, "rsvg_handle_set_dpi") &&
                   bind(h, intrinsic_size_in_pixels, "rsvg_handle_get_intrinsic_size_in_pixels") &&
                   bind(h, intrinsic_dimensions, "rsvg_handle_get_intrinsic_dimensions") &&
                   bind(h, render_document, "rsvg_handle_render_document") &&
                   bind(h, object_unref, "g_object_unref") && bind(h, error_free, "g_error_free");
  if (!all) {
    ::dlclose(handle);
    handle = nullptr;
  }
}

const SvgLibrary& svg_library() {
  static const SvgLibrary library;
  return library;
}

}  // namespace tagsmith::designs
