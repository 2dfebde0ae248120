/*
 * Turns the numeric states in a JobStatus into a verdict and, for a failed or waiting job, the
 * news to show. The job's own state decides first; the printer's counts only while the job is
 * pending or processing. Nothing is kept between calls, so a caller can poll with fresh statuses
 * until the verdict is no longer undecided.
 */
#include "print/cups/job_state.hpp"

namespace tagsmith {
namespace {

constexpr int kJobPending = 3;
constexpr int kJobHeld = 4;
constexpr int kJobProcessing = 5;
constexpr int kJobStopped = 6;
constexpr int kJobCanceled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;
constexpr int kPrinterStopped = 5;

// The printer's own words first: they say what a person must do.
std::string reason_text(const JobStatus& s, const char* fallback) {
  for (const std::string* text : {&s.printer_message, &s.job_printer_message, &s.job_reasons}) {
    if (!text->empty()) return *text;
  }
  return fallback;
}

}  // namespace

JobJudgement judge_job(const JobStatus& s, bool final) {
  switch (s.job_state) {
    case kJobCompleted: return {JobVerdict::fine, std::nullopt};
    case kJobCanceled:
      return {JobVerdict::failed, LabelNews{kNotPrinted, reason_text(s, "the job was cancelled")}};
    case kJobAborted:
      return {JobVerdict::failed, LabelNews{kNotPrinted, reason_text(s, "the job was aborted")}};
    case kJobHeld:
      return {JobVerdict::waiting,
              LabelNews{kLabelWaiting, reason_text(s, "the print service holds the job")}};
    case kJobStopped:
      return {JobVerdict::waiting, LabelNews{kLabelWaiting, reason_text(s, "the job is stopped")}};
    case kJobPending:
    case kJobProcessing:
      if (s.printer_state == kPrinterStopped) {
        return {JobVerdict::waiting,
                LabelNews{kLabelWaiting, reason_text(s, "the printer is stopped")}};
      }
      break;
    default: break;
  }
  // A job_state of 0, the default when the attribute was absent, also lands here: undecided while
  // `final` is false, then fine.
  return {final ? JobVerdict::fine : JobVerdict::undecided, std::nullopt};
}

}  // namespace tagsmith
