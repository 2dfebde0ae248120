#pragma once
// One job on the print service's default destination: any document, sent
// once the destination is known, within the watchdog's deadline, and looked
// at briefly once accepted so that a document left waiting or failed is
// told.
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "print/cups/cups_library.hpp"
#include "print/cups/job_watchdog.hpp"
#include "print/print_format.hpp"
#include "print/printer.hpp"

namespace tagsmith {

struct JobDocument {
  std::string bytes;
  std::string format;      // a MIME type: CUPS_FORMAT_RAW, CUPS_FORMAT_PDF
  std::string media;       // a media name ("iso_a4_210x297mm"), or empty for the queue's own
  std::string name;        // the job's title
  bool real_size = false;  // print-scaling=none: the page prints as large as it is
  std::string what = "the label";  // in the reasons told: "the print service refused the label"
  bool plural = false;             // "the labels were sent"
};

// What goes to the destination: the document, or the reason nothing can.
using DocumentFor = std::function<std::variant<JobDocument, std::string>(const DestinationFacts&)>;

// Connects, finds the destination `printer` (the default one when empty)
// and what it takes, and sends what document_for gives. Empty when the job printed; otherwise the
// headline, the reason and the fate. A deadline that passes before the job
// exists means `what` ("the label") was not printed; once it exists, what
// became of the job is asked of the service.
std::optional<UndeliveredLabel> send_job(const CupsLibrary& lib, JobWatchdog& watchdog,
                                         const std::string& printer, const std::string& what,
                                         const DocumentFor& document_for);

// The facts of the destination `printer` (the default when empty), asked
// within the watchdog's deadline; empty when the service or the
// destination cannot be reached.
std::optional<DestinationFacts> destination_facts(const CupsLibrary& lib, JobWatchdog& watchdog,
                                                  const std::string& printer);

}  // namespace tagsmith
