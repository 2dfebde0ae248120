/*
 * Fills a table of function pointers from libcups at run time, so that callers reach the print
 * service through its members and not through linked symbols. The constructor opens the library
 * and looks up each name; cups_library() builds the one shared table on its first call. Callers
 * must check loaded() before using a pointer.
 */
#include "print/cups/cups_library.hpp"

#include "platform/loaded_library.hpp"

namespace tagsmith {

CupsLibrary::CupsLibrary() {
  handle = open_library(kName);
  if (handle == nullptr) return;
  void* h = handle;
  // The chain stops at the first name the library lacks: without ippGetRange, value_tag is not
  // looked up and stays null, though earlier pointers are already set. A single non-null pointer
  // therefore does not show that the table is complete.
  const bool all =
      bind_symbol(h, connect, "httpConnect2") && bind_symbol(h, close, "httpClose") &&
      bind_symbol(h, set_timeout, "httpSetTimeout") && bind_symbol(h, get_fd, "httpGetFd") &&
      bind_symbol(h, connection_error, "httpError") && bind_symbol(h, server, "cupsServer") &&
      bind_symbol(h, port, "ippPort") && bind_symbol(h, encryption, "cupsEncryption") &&
      bind_symbol(h, user, "cupsUser") && bind_symbol(h, set_password_cb, "cupsSetPasswordCB2") &&
      bind_symbol(h, named_dest, "cupsGetNamedDest") &&
      bind_symbol(h, free_dests, "cupsFreeDests") && bind_symbol(h, get_option, "cupsGetOption") &&
      bind_symbol(h, add_option, "cupsAddOption") &&
      bind_symbol(h, free_options, "cupsFreeOptions") &&
      bind_symbol(h, create_job, "cupsCreateJob") &&
      bind_symbol(h, start_document, "cupsStartDocument") &&
      bind_symbol(h, write_data, "cupsWriteRequestData") &&
      bind_symbol(h, finish_document, "cupsFinishDocument") &&
      bind_symbol(h, cancel_job, "cupsCancelJob2") &&
      bind_symbol(h, last_status, "cupsLastError") &&
      bind_symbol(h, last_error, "cupsLastErrorString") &&
      bind_symbol(h, do_request, "cupsDoRequest") && bind_symbol(h, new_request, "ippNewRequest") &&
      bind_symbol(h, ipp_delete, "ippDelete") && bind_symbol(h, add_string, "ippAddString") &&
      bind_symbol(h, add_strings, "ippAddStrings") &&
      bind_symbol(h, add_integer, "ippAddInteger") &&
      bind_symbol(h, find_attribute, "ippFindAttribute") &&
      bind_symbol(h, get_count, "ippGetCount") && bind_symbol(h, get_integer, "ippGetInteger") &&
      bind_symbol(h, get_boolean, "ippGetBoolean") && bind_symbol(h, get_string, "ippGetString") &&
      bind_symbol(h, status_code, "ippGetStatusCode") &&
      bind_symbol(h, get_dests, "cupsGetDests2") &&
      bind_symbol(h, get_resolution, "ippGetResolution") &&
      bind_symbol(h, get_collection, "ippGetCollection") &&
      bind_symbol(h, get_range, "ippGetRange") && bind_symbol(h, value_tag, "ippGetValueTag");
  handle = all_or_none(handle, all);
}

// The static is built once, even if threads race for the first call. A failed load is kept too:
// later calls return the same table without trying again.
const CupsLibrary& cups_library() {
  static const CupsLibrary library;
  return library;
}

}  // namespace tagsmith
