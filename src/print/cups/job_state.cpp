/*
 * Turns what the print service reports about a job and its printer into a verdict and, where there
 * is news, a message for the user. The job state picks the verdict; the printer state matters only
 * while the job is queued or printing. The text of a held, stopped, cancelled or aborted job comes
 * from the printer's messages, then the translated keywords, then a fixed phrase. Nothing is
 * remembered between calls, so a caller can poll with fresh states until the verdict is no longer
 * undecided.
 */
#include "print/cups/job_state.hpp"

#include <string_view>

namespace tagsmith {
namespace {

constexpr int kJobPending = 3;
constexpr int kJobHeld = 4;
constexpr int kJobProcessing = 5;
constexpr int kJobStopped = 6;
constexpr int kJobCanceled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;
// A printer state, on a scale of its own: the same 5 as a job state means processing, so the two
// must not be compared with each other.
constexpr int kPrinterStopped = 5;

// The keyword is matched whole, and its words must read well after a "; " since several can be
// joined into one message.
struct Words {
  std::string_view keyword;
  const char* words;
};

// The keywords a held, stopped or waiting job is told by (RFC 8011 and
// the CUPS scheduler's own).
constexpr Words kReasons[] = {
    {"job-hold-until-specified", "the job is held until someone releases it"},
    {"job-held-for-authentication", "the job is held until a password is given"},
    {"cups-held-for-authentication", "the job is held until a password is given"},
    {"job-incoming", "the print service is still receiving the job"},
    {"job-queued", "the job is queued"},
    {"job-printing", "the printer is printing it"},
    {"printer-stopped", "the printer is stopped"},
    {"printer-stopped-partly", "the printer is stopped"},
    {"processing-to-stop-point", "the job is being stopped"},
    {"job-canceled-by-user", "a user cancelled the job"},
    {"job-canceled-by-operator", "an operator cancelled the job"},
    {"job-canceled-at-device", "the job was cancelled at the printer"},
    {"job-stopped", "the job is stopped"},
    {"resources-are-not-ready", "the printer is not ready for it yet"},
    {"job-data-insufficient", "the print service has not received enough of the job"},
    {"document-access-error", "the print service could not read the job"},
    {"submission-interrupted", "the job was cut off while it was sent"},
    {"job-outgoing", "the job is being passed on to another print service"},
    {"job-interpreting", "the printer is reading the job"},
    {"job-transforming", "the job is being converted for the printer"},
    {"job-queued-for-marker", "the job is waiting for the printer"},
    {"queued-in-device", "the job is queued in the printer itself"},
    {"service-off-line", "the print service is off line"},
    {"unsupported-compression", "the printer cannot read the job's compression"},
    {"compression-error", "the job's compression is faulty"},
    {"unsupported-document-format", "the printer cannot print this kind of document"},
    {"document-format-error", "the document is faulty"},
    {"job-completed-with-warnings", "the job printed, with warnings"},
    {"job-completed-with-errors", "the job printed, with errors"},
    {"job-restartable", "the job can be printed again"},
    {"cups-waiting-for-job-completed", "the print service waits for the printer to finish"},
};

// The printer's own words first: they say what a person must do.
std::string reason_text(const JobStatus& s, const char* fallback) {
  for (const std::string* text : {&s.printer_message, &s.job_printer_message}) {
    if (!text->empty()) return *text;
  }
  // Reached only when both messages are empty; the caller's fallback is used only when there are
  // no keywords either.
  if (!s.job_reasons.empty()) return reasons_in_words(s.job_reasons);
  return fallback;
}

}  // namespace

// Splits at ", " and joins with "; ": "job-queued, printer-stopped, printer-stopped-partly"
// becomes "the job is queued; the printer is stopped", the third adding nothing new.
std::string reasons_in_words(const std::string& reasons) {
  std::string out;
  std::string_view rest = reasons;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(", ");
    const std::string_view keyword = rest.substr(0, comma);
    // The last keyword has no comma after it, so the rest becomes empty and ends the loop;
    // otherwise both characters of the separator are skipped.
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
    std::string_view words = keyword;
    for (const Words& w : kReasons) {
      if (w.keyword == keyword) words = w.words;
    }
    // Looks for the words anywhere in the text so far, which drops repeats and also a phrase that
    // a longer one already contains: "the job is queued" is left out after "the job is queued in
    // the printer itself", but both stay in the opposite order.
    if (out.find(words) != std::string::npos) continue;
    if (!out.empty()) out += "; ";
    out += words;
  }
  return out;
}

// Searches the raw keywords, not their translation, so rewording the table does not affect it.
bool still_incoming(const JobStatus& s) {
  return s.job_reasons.find("job-incoming") != std::string::npos;
}

// `final` changes the answer only for a job that is queued or printing on a printer that is not
// stopped, or whose state is not listed here.
JobJudgement judge_job(const JobStatus& s, bool final) {
  switch (s.job_state) {
    case kJobCompleted: return {JobVerdict::fine, std::nullopt};
    case kJobCanceled:
      return {JobVerdict::failed,
              UndeliveredLabel{kNotPrinted, reason_text(s, "the job was cancelled")}};
    case kJobAborted:
      return {JobVerdict::failed,
              UndeliveredLabel{kNotPrinted, reason_text(s, "the job was aborted")}};
    // Told at once, without waiting for `final`, because a held job may stay so for long; the
    // outcome is waiting rather than a failure.
    case kJobHeld:
      return {JobVerdict::waiting,
              UndeliveredLabel{kLabelWaiting, reason_text(s, "the print service holds the job"),
                               LabelOutcome::waiting}};
    case kJobStopped:
      return {JobVerdict::waiting,
              UndeliveredLabel{kLabelWaiting, reason_text(s, "the job is stopped"),
                               LabelOutcome::waiting}};
    case kJobPending:
    case kJobProcessing:
      // Checked before `final`: a job in state 3 on a printer in state 5 is waiting from the first
      // look, not on its way.
      if (s.printer_state == kPrinterStopped) {
        return {JobVerdict::waiting,
                UndeliveredLabel{kLabelWaiting, reason_text(s, "the printer is stopped"),
                                 LabelOutcome::waiting}};
      }
      if (final) {
        return {JobVerdict::on_its_way,
                UndeliveredLabel{kLabelOnItsWay,
                                 s.job_state == kJobProcessing ? "the printer is printing it"
                                                               : "the job is queued",
                                 LabelOutcome::on_its_way}};
      }
      // Here `final` is false, so the return below gives undecided and the caller can look again.
      break;
    default: break;
  }
  // An unlisted state, such as the initial 0, also ends here: undecided at first, then fine
  // without news once the time is up.
  return {final ? JobVerdict::fine : JobVerdict::undecided, std::nullopt};
}

}  // namespace tagsmith
