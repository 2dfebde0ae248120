#pragma once
// A system library opened when a run first needs it rather than linked, so
// that every start does not pay for it: its functions bound by name, all
// of them or none.
#include <dlfcn.h>

namespace tagsmith {

// The library `name`, or null where it is not installed.
inline void* open_library(const char* name) { return ::dlopen(name, RTLD_NOW | RTLD_LOCAL); }

// Binds `function` to the library's symbol `name`; false where it lacks it.
template <typename F>
bool bind_symbol(void* library, F& function, const char* name) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

// The library, or null (and closed) where `all_bound` says a function was
// missing: an older version is as good as none.
inline void* all_or_none(void* library, bool all_bound) {
  if (all_bound || library == nullptr) return library;
  ::dlclose(library);
  return nullptr;
}

}  // namespace tagsmith
