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
  undecided,  // still being handed to the printer: ask again
  fine,       // printed, printing, or queued behind other jobs
  waiting,    // held or stopped: it will print later, if at all
  failed,     // aborted, cancelled
};

struct JobJudgement {
  JobVerdict verdict;
  std::optional<LabelNews> news;  // for waiting and failed
};

inline constexpr const char* kLabelWaiting = "The label is waiting to be printed.";

// `final` once the time to look is up: what is still undecided is fine.
JobJudgement judge_job(const JobStatus& status, bool final);

}  // namespace tagsmith
