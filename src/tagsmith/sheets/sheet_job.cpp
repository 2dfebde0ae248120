#include "tagsmith/sheets/sheet_job.hpp"

#include <cups/cups.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

#include "print/cups/cups_job.hpp"
#include "print/cups/cups_library.hpp"
#include "print/cups/job_state.hpp"
#include "print/cups/job_watchdog.hpp"
#include "print/print_format.hpp"
#include "print/printer_timeout.hpp"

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

// A raw queue hands its jobs to the printer unread: a PDF would print as
// garbage on a printer that reads ESC/P. A destination that takes no PDF
// is as bad. The label programs' format setting is theirs, not the sheets'.
std::variant<JobDocument, std::string> sheet_for(const DestinationFacts& facts, std::string& pdf,
                                                 const stock::Stock& stock) {
  if (format_for(PrintFormat::automatic, facts) == PrintFormat::raw) {
    const bool raw = facts.make_and_model == kRawModel;
    return "the printer " + facts.name +
           (raw ? " is a raw queue, which passes printer bytes on unread" : " does not take PDF") +
           "; a sheet of labels is a PDF page: print sheets on a queue with a driver or on a "
           "driverless printer";
  }
  JobDocument doc;
  doc.bytes = std::move(pdf);
  doc.format = CUPS_FORMAT_PDF;
  doc.media = media_name(stock);
  doc.name = kTitle;
  doc.real_size = true;  // the labels are where the stock says: the printer must not fit the page
  doc.what = kWhat;
  return doc;
}

bool near(double a, double b) { return std::fabs(a - b) < 0.5; }

// A figure for a media name: up to two decimals, no trailing zeros.
std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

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
  if (inches) return "custom_tagsmith_" + figure(w_in) + "x" + figure(h_in) + "in";
  return "custom_tagsmith_" + figure(w / stock::kPointsPerMm) + "x" +
         figure(h / stock::kPointsPerMm) + "mm";
}

std::optional<SheetJobNews> send_sheet_job(std::string pdf, const stock::Stock& stock,
                                           std::chrono::milliseconds timeout) {
  const CupsLibrary& lib = cups_library();
  if (!lib.loaded()) {
    return SheetJobNews{false, std::string("the print service's library (") + CupsLibrary::kName +
                                   ") cannot be loaded"};
  }
  JobWatchdog watchdog(timeout);
  const NoPassword password(lib);
  std::optional<LabelNews> news = send_job(
      lib, watchdog, [&](const DestinationFacts& facts) { return sheet_for(facts, pdf, stock); });
  if (password.asked()) {
    return SheetJobNews{false,
                        "the print service asks for a password, and tagsmith asks for none; print "
                        "the sheets on a queue that takes jobs without one, or write them with "
                        "tagsmith preview --stock NAME -o FILE.pdf and print that"};
  }
  if (watchdog.timed_out()) {
    return SheetJobNews{
        false, "the print service did not take the labels within " + timeout_text(timeout)};
  }
  if (!news) return std::nullopt;
  return SheetJobNews{news->what == kLabelWaiting, std::move(news->why)};
}

}  // namespace tagsmith::sheets
