/*
 * Asks the print service two questions over one connection, about the job and about its printer,
 * and folds both replies into the single JobStatus that judge_job works from.
 */
#include "print/cups/cups_job_status.hpp"

#include "print/cups/cups_request.hpp"

namespace tagsmith {

std::optional<JobStatus> job_status(const CupsLibrary& lib, http_t* http, const std::string& uri,
                                    int id) {
  const Ipp job = ask_service(lib, http, IPP_OP_GET_JOB_ATTRIBUTES, uri, id,
                              {"job-state", "job-state-reasons", "job-printer-state-message"});
  // The id 0 leaves job-id out of the request, so this one concerns the printer alone.
  const Ipp printer =
      ask_service(lib, http, IPP_OP_GET_PRINTER_ATTRIBUTES, uri, 0,
                  {"printer-state", "printer-state-message", "printer-is-accepting-jobs"});
  // One missing reply discards the other: a verdict needs both halves.
  if (!job || !printer) return std::nullopt;
  JobStatus s;
  // An attribute the reply lacks leaves its field as JobStatus initialised it, so an absent state
  // is not an error here.
  if (ipp_attribute_t* a = lib.find_attribute(job.get(), "job-state", IPP_TAG_ENUM)) {
    s.job_state = lib.get_integer(a, 0);
  }
  s.job_reasons = text_of(lib, job.get(), "job-state-reasons", IPP_TAG_KEYWORD);
  s.job_printer_message = text_of(lib, job.get(), "job-printer-state-message", IPP_TAG_TEXT);
  if (ipp_attribute_t* a = lib.find_attribute(printer.get(), "printer-state", IPP_TAG_ENUM)) {
    s.printer_state = lib.get_integer(a, 0);
  }
  s.printer_message = text_of(lib, printer.get(), "printer-state-message", IPP_TAG_TEXT);
  if (ipp_attribute_t* a =
          lib.find_attribute(printer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    s.accepting = lib.get_boolean(a, 0) != 0;
  }
  return s;
}

}  // namespace tagsmith
