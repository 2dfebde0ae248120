#pragma once
// libcups, opened when the first label goes to the print service: linked
// in, it and the libraries it pulls in would slow every start of the
// program, also for users who print through descriptor 4.
#include <cups/cups.h>

namespace tagsmith {

struct CupsLibrary {
  static constexpr const char* kName = "libcups.so.2";

  void* handle = nullptr;
  decltype(&httpConnect2) connect = nullptr;
  decltype(&httpClose) close = nullptr;
  decltype(&httpSetTimeout) set_timeout = nullptr;
  decltype(&httpGetFd) get_fd = nullptr;
  decltype(&httpError) connection_error = nullptr;
  decltype(&cupsServer) server = nullptr;
  decltype(&ippPort) port = nullptr;
  decltype(&cupsEncryption) encryption = nullptr;
  decltype(&cupsUser) user = nullptr;
  decltype(&cupsSetPasswordCB2) set_password_cb = nullptr;
  decltype(&cupsGetNamedDest) named_dest = nullptr;
  decltype(&cupsFreeDests) free_dests = nullptr;
  decltype(&cupsGetOption) get_option = nullptr;
  decltype(&cupsAddOption) add_option = nullptr;
  decltype(&cupsFreeOptions) free_options = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
  decltype(&cupsCancelJob2) cancel_job = nullptr;
  decltype(&cupsLastError) last_status = nullptr;
  decltype(&cupsLastErrorString) last_error = nullptr;
  decltype(&cupsDoRequest) do_request = nullptr;
  decltype(&ippNewRequest) new_request = nullptr;
  decltype(&ippDelete) ipp_delete = nullptr;
  decltype(&ippAddString) add_string = nullptr;
  decltype(&ippAddStrings) add_strings = nullptr;
  decltype(&ippAddInteger) add_integer = nullptr;
  decltype(&ippFindAttribute) find_attribute = nullptr;
  decltype(&ippGetCount) get_count = nullptr;
  decltype(&ippGetInteger) get_integer = nullptr;
  decltype(&ippGetBoolean) get_boolean = nullptr;
  decltype(&ippGetString) get_string = nullptr;
  decltype(&ippGetStatusCode) status_code = nullptr;
  decltype(&cupsGetDests2) get_dests = nullptr;
  decltype(&ippGetResolution) get_resolution = nullptr;
  decltype(&ippGetCollection) get_collection = nullptr;
  decltype(&ippGetRange) get_range = nullptr;
  decltype(&ippGetValueTag) value_tag = nullptr;

  CupsLibrary();
  // Stays loaded for the life of the process: libcups keeps state of its
  // own (the connection cache, the last error) that outlives each job.
  ~CupsLibrary() = default;
  CupsLibrary(const CupsLibrary&) = delete;
  CupsLibrary& operator=(const CupsLibrary&) = delete;

  bool loaded() const { return handle != nullptr; }
};

const CupsLibrary& cups_library();

}  // namespace tagsmith
