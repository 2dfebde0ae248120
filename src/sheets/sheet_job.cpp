#include "sheets/sheet_job.hpp"

#include <cups/cups.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

#include "print/cups/cups_job.hpp"
#include "print/cups/cups_library.hpp"
#include "print/cups/cups_printer.hpp"
#include "print/cups/job_state.hpp"
#include "print/cups/job_watchdog.hpp"
#include "print/print_format.hpp"
#include "print/printer_timeout.hpp"
#include "text/decimal.hpp"

namespace tagsmith::sheets {
namespace {

constexpr const char* kTitle = "Tagsmith labels";
constexpr const char* kWhat = "the labels";

// tagsmith runs on a command line, with no screen to ask a password on:
// libcups would otherwise ask at the terminal itself. The question is
// refused and remembered, so the user is told why.
class NoPassword {
 public:
  explicit NoPassword(const CupsLibrary& lib) : lib_(lib) {
    lib_.set_password_cb(&refuse, &asked_);
  }
  ~NoPassword() { lib_.set_password_cb(&refuse, nullptr); }
  NoPassword(const NoPassword&) = delete;
  NoPassword& operator=(const NoPassword&) = delete;
  bool asked() const { return asked_; }

 private:
  static const char* refuse(const char*, http_t*, const char*, const char*, void* data) {
    if (data != nullptr) *static_cast<bool*>(data) = true;
    return nullptr;
  }
  const CupsLibrary& lib_;
  bool asked_ = false;
};

// The sheets' choice for a destination: TAGSMITH_PRINT_FORMAT only where it
// names PDF or a label printer's language (raw is the label programs'),
// then the printer's own table, then what the destination tells.
FormatChoice choice_for(const PrintSettings& settings, const DestinationFacts& facts) {
  PrintSettings sheets = settings;
  if (sheets.format == PrintFormat::raw) sheets.format = PrintFormat::automatic;
  return format_choice(sheets, facts);
}

// A raw queue hands its jobs to the printer unread: a PDF would print as
// garbage on a printer that reads ESC/P. A destination that takes no PDF
// is as bad. A label printer takes the labels in its language; the page is
// held against the paper the destination says it takes, and the label the
// printer's table says it holds.
std::variant<JobDocument, std::string> sheet_for(const DestinationFacts& facts,
                                                 std::string& document, PrintFormat drawn,
                                                 const stock::Stock& stock,
                                                 const PrintSettings& settings) {
  const FormatChoice choice = choice_for(settings, facts);
  if (choice.format != PrintFormat::raw && choice.format != drawn) {
    return "the printer " + facts.name + " takes " + format_title(choice.format) +
           " now, and the labels were drawn in " + format_title(drawn);
  }
  const PageToCheck page = page_of(stock);
  if (choice.format != PrintFormat::raw) {
    if (auto refused = paper_refusal(facts, page)) return std::move(*refused);
    const QueueSetting* queue = settings.queues.find(facts.name);
    if (queue != nullptr && queue->label_width > 0) {
      DestinationFacts told;
      told.name = facts.name;
      const int w = static_cast<int>(std::lround(queue->label_width / 72.0 * 2540));
      const int h = static_cast<int>(std::lround(queue->label_height / 72.0 * 2540));
      told.sizes = {MediaSize{w, w, h, h}};
      if (auto refused = paper_refusal(told, page)) return std::move(*refused);
    }
  }
  if (is_label_language(choice.format)) {
    JobDocument doc;
    doc.bytes = std::move(document);
    doc.format = CUPS_FORMAT_RAW;
    doc.name = kTitle;
    doc.what = kWhat;
    doc.plural = true;
    return doc;
  }
  if (choice.format == PrintFormat::raw) {
    const bool raw = facts.make_and_model == kRawModel;
    return "the printer " + facts.name +
           (raw ? " is a raw queue, which passes printer bytes on unread" : " does not take PDF") +
           "; a sheet of labels is a PDF page: print sheets on a queue with a driver or on a "
           "driverless printer";
  }
  JobDocument doc;
  doc.bytes = std::move(document);
  doc.format = CUPS_FORMAT_PDF;
  doc.media = media_name(stock);
  doc.name = kTitle;
  doc.real_size = true;  // the labels are where the stock says: the printer must not fit the page
  doc.what = kWhat;
  doc.plural = true;
  return doc;
}

bool near(double a, double b) { return std::fabs(a - b) < 0.5; }

}  // namespace

std::string media_name(const stock::Stock& stock) {
  const double w = stock.page.width;
  const double h = stock.page.height;
  if (near(w, 612) && near(h, 792)) return "na_letter_8.5x11in";
  if (near(w, 210 * stock::kPointsPerMm) && near(h, 297 * stock::kPointsPerMm)) {
    return "iso_a4_210x297mm";
  }
  // Any other page by its size: whole millimetres or inches as it was given.
  const double w_in = w / stock::kPointsPerInch;
  const double h_in = h / stock::kPointsPerInch;
  const bool inches = std::fabs(w_in * 100 - std::round(w_in * 100)) < 1e-6 &&
                      std::fabs(h_in * 100 - std::round(h_in * 100)) < 1e-6;
  if (inches)
    return "custom_tagsmith_" + text::short_decimal(w_in) + "x" + text::short_decimal(h_in) + "in";
  return "custom_tagsmith_" + text::short_decimal(w / stock::kPointsPerMm) + "x" +
         text::short_decimal(h / stock::kPointsPerMm) + "mm";
}

PageToCheck page_of(const stock::Stock& stock) {
  PageToCheck page;
  page.width = stock.page.width;
  page.height = stock.page.height;
  page.roll_label = stock.cells() == 1 && stock.page.width == stock.label.width &&
                    stock.page.height == stock.label.height;
  const int w = static_cast<int>(std::lround(page.width / 72.0 * 2540));
  const int h = static_cast<int>(std::lround(page.height / 72.0 * 2540));
  page.told = size_text(MediaSize{w, w, h, h}) + (page.roll_label ? " label of " : " page of ") +
              stock.name;
  return page;
}

FormatChoice sheet_format(const PrintSettings& settings) {
  FormatChoice choice{PrintFormat::pdf};
  const CupsLibrary& lib = cups_library();
  if (!lib.loaded()) return choice;
  JobWatchdog watchdog(settings.timeout);
  const NoPassword password(lib);
  std::optional<DestinationFacts> facts = destination_facts(lib, watchdog, settings.printer);
  if (!facts) {
    facts.emplace();
    facts->name = settings.printer;
    facts->formats = {CUPS_FORMAT_PDF};  // told when the job goes
  }
  choice = choice_for(settings, *facts);
  if (choice.format == PrintFormat::raw) choice.format = PrintFormat::pdf;  // refused when sent
  return choice;
}

std::optional<SheetJobNews> send_sheet_job(std::string document, PrintFormat format,
                                           const stock::Stock& stock,
                                           const PrintSettings& settings) {
  const std::chrono::milliseconds timeout = settings.timeout;
  const CupsLibrary& lib = cups_library();
  if (!lib.loaded()) {
    return SheetJobNews{
        false,
        std::string("the print service's library (") + CupsLibrary::kName + ") cannot be loaded",
        false, false};
  }
  JobWatchdog watchdog(timeout);
  const NoPassword password(lib);
  std::optional<UndeliveredLabel> news =
      send_job(lib, watchdog, settings.printer, kWhat, [&](const DestinationFacts& facts) {
        return sheet_for(facts, document, format, stock, settings);
      });
  if (password.asked()) {
    return SheetJobNews{false,
                        "the print service asks for a password, and tagsmith asks for none; print "
                        "the sheets on a queue that takes jobs without one, or write them with "
                        "tagsmith preview --stock NAME -o FILE.pdf and print that",
                        false, false};
  }
  if (!news) return std::nullopt;
  SheetJobNews told;
  told.waiting = news->fate == LabelOutcome::waiting;
  told.unconfirmed = news->fate == LabelOutcome::unconfirmed;
  told.on_its_way = news->fate == LabelOutcome::on_its_way;
  told.why = told.unconfirmed ? news->what + " " + news->why : std::move(news->why);
  return told;
}

}  // namespace tagsmith::sheets
