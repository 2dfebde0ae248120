#pragma once
// What a print job's state, and its printer's, mean for the user once the
// print service has accepted the label.
#include <optional>
#include <string>

#include "print/printer.hpp"

namespace tagsmith {

// IPP values (RFC 8011): job-state 3 to 9, printer-state 3 to 5.
struct JobStatus {
  int job_state = 0;
  std::string job_reasons;          // job-state-reasons, "none" left out
  std::string job_printer_message;  // job-printer-state-message
  int printer_state = 0;
  std::string printer_message;  // printer-state-message
  bool accepting = true;        // printer-is-accepting-jobs
};

enum class JobVerdict {
  undecided,   // still being handed to the printer: ask again
  fine,        // printed
  on_its_way,  // queued or printing when the time to look was up
  waiting,     // held or stopped: it will print later, if at all
  failed,      // aborted, cancelled
};

struct JobJudgement {
  JobVerdict verdict;
  std::optional<UndeliveredLabel> news;  // for all but fine and undecided
};

inline constexpr const char* kLabelWaiting = "The label is waiting to be printed.";
inline constexpr const char* kLabelOnItsWay = "The label is on its way to the printer.";

// `final` once the time to look is up: what is still queued or printing is
// on its way, not printed.
JobJudgement judge_job(const JobStatus& status, bool final);

// The service is still receiving the job's document.
bool still_incoming(const JobStatus& status);

// job-state-reasons keywords in words ("job-hold-until-specified": "the
// job is held until someone releases it"); keywords we do not know stay.
std::string reasons_in_words(const std::string& reasons);

}  // namespace tagsmith
