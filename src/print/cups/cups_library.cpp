#include "print/cups/cups_library.hpp"

#include <dlfcn.h>

namespace tagsmith {
namespace {

template <typename F>
bool bind(void* handle, F& function, const char* name) {
  function = reinterpret_cast<F>(::dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

CupsLibrary::CupsLibrary() {
  handle = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  void* h = handle;
  const bool all =
      bind(h, connect, "httpConnect2") && bind(h, close, "httpClose") &&
      bind(h, set_timeout, "httpSetTimeout") && bind(h, get_fd, "httpGetFd") &&
      bind(h, connection_error, "httpError") && bind(h, server, "cupsServer") &&
      bind(h, port, "ippPort") && bind(h, encryption, "cupsEncryption") &&
      bind(h, user, "cupsUser") && bind(h, set_password_cb, "cupsSetPasswordCB2") &&
      bind(h, named_dest, "cupsGetNamedDest") && bind(h, free_dests, "cupsFreeDests") &&
      bind(h, get_option, "cupsGetOption") && bind(h, add_option, "cupsAddOption") &&
      bind(h, free_options, "cupsFreeOptions") && bind(h, create_job, "cupsCreateJob") &&
      bind(h, start_document, "cupsStartDocument") && bind(h, write_data, "cupsWriteRequestData") &&
      bind(h, finish_document, "cupsFinishDocument") && bind(h, cancel_job, "cupsCancelJob2") &&
      bind(h, last_status, "cupsLastError") && bind(h, last_error, "cupsLastErrorString") &&
      bind(h, do_request, "cupsDoRequest") && bind(h, new_request, "ippNewRequest") &&
      bind(h, ipp_delete, "ippDelete") && bind(h, add_string, "ippAddString") &&
      bind(h, add_strings, "ippAddStrings") && bind(h, add_integer, "ippAddInteger") &&
      bind(h, find_attribute, "ippFindAttribute") && bind(h, get_count, "ippGetCount") &&
      bind(h, get_integer, "ippGetInteger") && bind(h, get_boolean, "ippGetBoolean") &&
      bind(h, get_string, "ippGetString") && bind(h, status_code, "ippGetStatusCode") &&
      bind(h, get_dests, "cupsGetDests2") && bind(h, get_resolution, "ippGetResolution") &&
      bind(h, get_collection, "ippGetCollection") && bind(h, get_range, "ippGetRange") &&
      bind(h, value_tag, "ippGetValueTag");
  if (!all) {
    ::dlclose(handle);
    handle = nullptr;
  }
}

const CupsLibrary& cups_library() {
  static const CupsLibrary library;
  return library;
}

}  // namespace tagsmith
