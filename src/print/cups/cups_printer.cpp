#include "print/cups/cups_printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <variant>

#include "print/cups/cups_job.hpp"
#include "print/cups/cups_library.hpp"
#include "print/cups/cups_password.hpp"
#include "print/cups/render_module.hpp"
#include "print/print_format.hpp"
#include "print/printer_timeout.hpp"

namespace tagsmith {
namespace {

constexpr const char* kJobName = "Tagsmith label";

// A raw queue gets the printer's own bytes; a destination that prints PDF
// gets the label drawn on a page of its own size, printed at that size.
// The media is the queue's: a desk printer holds A4 or Letter, and asking
// it for a label-sized sheet would have it wait for paper nobody loads.
std::variant<JobDocument, std::string> label_for(const DestinationFacts& facts,
                                                 const PrintSettings& settings, const Label& label,
                                                 const CupsPrinter::PdfDrawer& draw,
                                                 std::optional<FormatChoice>& sent) {
  JobDocument doc;
  doc.name = kJobName;
  const FormatChoice choice = format_choice(settings, facts);
  if (is_label_language(choice.format)) {
    // A thermal printer: the label as a picture of its dots, in its own
    // language, passed on unread.
    LabelPdf drawn =
        draw ? draw(label, choice) : render_module().label_raster(label, choice.format, choice.dpi);
    if (drawn.pdf.empty()) {
      return std::string("the label could not be drawn in ") + format_title(choice.format) +
             " for the printer " + facts.name + " (" + drawn.error + ")";
    }
    doc.format = CUPS_FORMAT_RAW;
    doc.bytes = std::move(drawn.pdf);
    sent = choice;
    return doc;
  }
  if (choice.format == PrintFormat::raw) {
    if (draw) {
      return "the printer " + facts.name +
             " takes the printer's own bytes now, and the labels were made for one that prints "
             "PDF";
    }
    doc.format = CUPS_FORMAT_RAW;
    doc.bytes = escp_bytes(label);
    return doc;
  }
  LabelPdf drawn = draw ? draw(label, choice) : render_module().label_pdf(label);
  if (drawn.pdf.empty()) {
    return "the label could not be drawn as a PDF for the printer " + facts.name + " (" +
           drawn.error + ")";
  }
  doc.format = CUPS_FORMAT_PDF;
  doc.bytes = std::move(drawn.pdf);
  doc.real_size = true;
  return doc;
}

// libcups writes to standard error (its own password prompt among other
// things); where that is the terminal, it goes nowhere while a job runs.
class QuietStderr {
 public:
  QuietStderr() {
    if (::isatty(STDERR_FILENO) == 0) return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) restore();
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() { restore(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
};

const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

FormatChoice format_choice(const PrintSettings& settings, const DestinationFacts& facts) {
  const QueueSetting* queue = settings.queues.find(facts.name);
  return choose_format(settings.format, queue != nullptr ? queue->format : PrintFormat::automatic,
                       queue != nullptr ? queue->dpi : 0, facts);
}

FormatChoice label_format(const PrintSettings& settings) {
  const CupsLibrary& lib = cups_library();
  if (!lib.loaded()) {
    return FormatChoice{settings.format == PrintFormat::automatic ? PrintFormat::raw
                                                                  : settings.format};
  }
  JobWatchdog watchdog(settings.timeout, settings.stop);
  const QuietStderr quiet;
  lib.set_password_cb(&no_password, nullptr);
  std::optional<DestinationFacts> facts = destination_facts(lib, watchdog, settings.printer);
  if (!facts) {
    // What the destination will be told when the label goes: the name
    // alone says which table of the stock file is its.
    facts.emplace();
    facts->name = settings.printer;
  }
  return format_choice(settings, *facts);
}

std::string CupsPrinter::sent_as() const {
  if (!sent_) return {};
  return std::string(" in ") + format_title(sent_->format) + " at " + std::to_string(sent_->dpi) +
         " dpi";
}

Delivery CupsPrinter::deliver_label() {
  const Label label = std::move(label_);
  sent_.reset();
  const CupsLibrary& lib = cups_library();
  if (!lib.loaded()) {
    return tl::unexpected(not_printed(std::string("the print service's library (") +
                                      CupsLibrary::kName + ") cannot be loaded"));
  }
  const std::chrono::milliseconds timeout = settings_.timeout;
  std::optional<UndeliveredLabel> news;
  {
    JobWatchdog watchdog(timeout, settings_.stop);
    const QuietStderr quiet;
    const PasswordAsk password(lib, watchdog, ask_);
    news =
        send_job(lib, watchdog, settings_.printer, "the label", [&](const DestinationFacts& facts) {
          return label_for(facts, settings_, label, draw_, sent_);
        });
    password.rethrow();
    settings_.stop.end_if_signalled();
    // Once the job exists, what the service said of it is what is told.
    if (news && news->fate != LabelOutcome::not_printed) return tl::unexpected(std::move(*news));
    if (password.refused()) {
      return tl::unexpected(not_printed("the print service refused the password"));
    }
    if (password.gave_up()) {
      return tl::unexpected(not_printed("no password was given to the print service"));
    }
  }
  if (news) return tl::unexpected(std::move(*news));
  return {};
}

Result<> CupsPrinter::end_label() {
  if (auto delivered = deliver_label(); !delivered) return failure(delivered.error().why);
  return {};
}

}  // namespace tagsmith
