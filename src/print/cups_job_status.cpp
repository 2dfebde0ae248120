/*
 * Asks the print service, over a connection the caller has opened, for a job's state and its
 * printer's, and packs both answers into one JobStatus. The two questions are separate IPP
 * requests, and if either fails there is no result at all. An attribute missing from a good answer
 * merely leaves the JobStatus default. The CupsLibrary must outlive the responses, since their
 * deleter keeps a pointer to it.
 */
#include "print/cups_job_status.hpp"

#include <cstring>
#include <initializer_list>
#include <memory>

namespace tagsmith {
namespace {

struct IppDeleter {
  const CupsLibrary* lib;
  void operator()(ipp_t* ipp) const { lib->ipp_delete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// A missing attribute gives an empty string, the same as one holding only "none". The values
// "media-empty", "none", "toner-low" come out as "media-empty, toner-low".
std::string text_of(const CupsLibrary& lib, ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attr = lib.find_attribute(response, name, tag);
  std::string out;
  for (int i = 0; attr != nullptr && i < lib.get_count(attr); ++i) {
    const char* value = lib.get_string(attr, i, nullptr);
    if (value == nullptr || std::strcmp(value, "none") == 0) continue;
    if (!out.empty()) out += ", ";
    out += value;
  }
  return out;
}

Ipp ask_service(const CupsLibrary& lib, http_t* http, ipp_op_t op, const std::string& uri, int id,
                std::initializer_list<const char*> wanted) {
  ipp_t* request = lib.new_request(op);
  lib.add_string(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  // Id 0 marks a question about the printer itself; otherwise printer-uri and job-id together name
  // the job.
  if (id != 0) lib.add_integer(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  lib.add_string(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 lib.user());
  lib.add_strings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.begin());
  // cupsDoRequest frees the request, so only the response needs an owner.
  Ipp response(lib.do_request(http, request, "/"), IppDeleter{&lib});
  // A response with a higher status is dropped, so a null result covers both no answer and a
  // refusal.
  if (response && lib.status_code(response.get()) > IPP_STATUS_OK_CONFLICTING) response.reset();
  return response;
}

}  // namespace

std::optional<JobStatus> job_status(const CupsLibrary& lib, http_t* http, const std::string& uri,
                                    int id) {
  const Ipp job = ask_service(lib, http, IPP_OP_GET_JOB_ATTRIBUTES, uri, id,
                              {"job-state", "job-state-reasons", "job-printer-state-message"});
  const Ipp printer =
      ask_service(lib, http, IPP_OP_GET_PRINTER_ATTRIBUTES, uri, 0,
                  {"printer-state", "printer-state-message", "printer-is-accepting-jobs"});
  if (!job || !printer) return std::nullopt;
  JobStatus s;
  if (ipp_attribute_t* a = lib.find_attribute(job.get(), "job-state", IPP_TAG_ENUM)) {
    s.job_state = lib.get_integer(a, 0);
  }
  s.job_reasons = text_of(lib, job.get(), "job-state-reasons", IPP_TAG_KEYWORD);
  s.job_printer_message = text_of(lib, job.get(), "job-printer-state-message", IPP_TAG_TEXT);
  if (ipp_attribute_t* a = lib.find_attribute(printer.get(), "printer-state", IPP_TAG_ENUM)) {
    s.printer_state = lib.get_integer(a, 0);
  }
  s.printer_message = text_of(lib, printer.get(), "printer-state-message", IPP_TAG_TEXT);
  // Without this attribute `accepting` stays true.
  if (ipp_attribute_t* a =
          lib.find_attribute(printer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    s.accepting = lib.get_boolean(a, 0) != 0;
  }
  return s;
}

}  // namespace tagsmith
