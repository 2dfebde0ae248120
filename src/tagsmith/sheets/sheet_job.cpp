#include "tagsmith/sheets/sheet_job.hpp"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tagsmith::sheets {
namespace {

constexpr int kTimeoutMs = 10000;
constexpr const char* kLibrary = "libcups.so.2";
constexpr const char* kTitle = "Tagsmith labels";

// Loaded when a sheet is printed, as the label programs load it.
struct Cups {
  void* handle = nullptr;
  decltype(&httpConnect2) connect = nullptr;
  decltype(&httpClose) close = nullptr;
  decltype(&httpSetTimeout) set_timeout = nullptr;
  decltype(&cupsServer) server = nullptr;
  decltype(&ippPort) port = nullptr;
  decltype(&cupsEncryption) encryption = nullptr;
  decltype(&cupsGetNamedDest) named_dest = nullptr;
  decltype(&cupsFreeDests) free_dests = nullptr;
  decltype(&cupsCopyDestInfo) copy_info = nullptr;
  decltype(&cupsFreeDestInfo) free_info = nullptr;
  decltype(&cupsCheckDestSupported) check_supported = nullptr;
  decltype(&cupsAddOption) add_option = nullptr;
  decltype(&cupsGetOption) get_option = nullptr;
  decltype(&cupsFreeOptions) free_options = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
  decltype(&cupsCancelJob2) cancel_job = nullptr;
  decltype(&cupsLastErrorString) last_error = nullptr;
  decltype(&httpError) connection_error = nullptr;

  Cups() {
    handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    const bool all =
        bind(connect, "httpConnect2") && bind(close, "httpClose") &&
        bind(set_timeout, "httpSetTimeout") && bind(server, "cupsServer") &&
        bind(port, "ippPort") && bind(encryption, "cupsEncryption") &&
        bind(named_dest, "cupsGetNamedDest") && bind(free_dests, "cupsFreeDests") &&
        bind(copy_info, "cupsCopyDestInfo") && bind(free_info, "cupsFreeDestInfo") &&
        bind(check_supported, "cupsCheckDestSupported") && bind(add_option, "cupsAddOption") &&
        bind(get_option, "cupsGetOption") && bind(free_options, "cupsFreeOptions") &&
        bind(create_job, "cupsCreateJob") && bind(start_document, "cupsStartDocument") &&
        bind(write_data, "cupsWriteRequestData") && bind(finish_document, "cupsFinishDocument") &&
        bind(cancel_job, "cupsCancelJob2") && bind(last_error, "cupsLastErrorString") &&
        bind(connection_error, "httpError");
    if (!all) {
      ::dlclose(handle);
      handle = nullptr;
    }
  }
  // Stays loaded: libcups keeps state of its own for the process.
  ~Cups() = default;
  Cups(const Cups&) = delete;
  Cups& operator=(const Cups&) = delete;

  template <typename F>
  bool bind(F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(handle, name));
    return function != nullptr;
  }
};

const Cups& cups() {
  static const Cups library;
  return library;
}

std::string service_error(const Cups& lib, const char* what) {
  const char* detail = lib.last_error();
  return std::string(what) +
         (detail != nullptr && *detail != '\0' ? std::string(": ") + detail : "");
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

std::optional<std::string> send_sheet_job(const std::string& pdf, const stock::Stock& stock) {
  const Cups& lib = cups();
  if (lib.handle == nullptr) {
    return std::string("the print service's library (") + kLibrary + ") cannot be loaded";
  }
  auto closer = [&lib](http_t* http) { lib.close(http); };
  std::unique_ptr<http_t, decltype(closer)> http(
      lib.connect(lib.server(), lib.port(), nullptr, AF_UNSPEC, lib.encryption(), 1, kTimeoutMs,
                  nullptr),
      closer);
  if (!http) return std::string("the print service cannot be reached (") + lib.server() + ")";
  lib.set_timeout(http.get(), kTimeoutMs / 1000.0, nullptr, nullptr);

  auto freer = [&lib](cups_dest_t* dest) { lib.free_dests(1, dest); };
  std::unique_ptr<cups_dest_t, decltype(freer)> dest(lib.named_dest(http.get(), nullptr, nullptr),
                                                     freer);
  if (!dest) {
    if (const int error = lib.connection_error(http.get()); error != 0) {
      return std::string("the print service did not answer: ") + std::strerror(error);
    }
    return service_error(lib, "the print service has no default printer");
  }

  // A raw queue hands its jobs to the printer unread: a PDF would print as
  // garbage on a printer that reads ESC/P. The scheduler names it by its
  // model; a destination that takes no PDF is as bad.
  const char* model = lib.get_option("printer-make-and-model", dest->num_options, dest->options);
  auto info_freer = [&lib](cups_dinfo_t* info) { lib.free_info(info); };
  std::unique_ptr<cups_dinfo_t, decltype(info_freer)> info(lib.copy_info(http.get(), dest.get()),
                                                           info_freer);
  const bool raw = model != nullptr && std::strcmp(model, "Local Raw Printer") == 0;
  if (raw || !info ||
      lib.check_supported(http.get(), dest.get(), info.get(), "document-format", CUPS_FORMAT_PDF) ==
          0) {
    return "the printer " + std::string(dest->name) +
           (raw ? " is a raw queue, which passes printer bytes on unread" : " does not take PDF") +
           "; a sheet of labels is a PDF page: print sheets on a queue with a driver or on a "
           "driverless printer";
  }

  cups_option_t* options = nullptr;
  int count = 0;
  const std::string media = media_name(stock);
  count = lib.add_option(CUPS_MEDIA, media.c_str(), count, &options);
  // The labels are where the stock says: the printer must not fit the page.
  count = lib.add_option("print-scaling", "none", count, &options);
  auto options_freer = [&lib, &count](cups_option_t* o) { lib.free_options(count, o); };
  const std::unique_ptr<cups_option_t, decltype(options_freer)> held(options, options_freer);

  const int id = lib.create_job(http.get(), dest->name, kTitle, count, options);
  if (id == 0) return service_error(lib, "the print service refused the labels");
  if (lib.start_document(http.get(), dest->name, id, kTitle, CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    lib.cancel_job(http.get(), dest->name, id, 0);
    return service_error(lib, "the print service refused the labels");
  }
  if (lib.write_data(http.get(), pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
    lib.finish_document(http.get(), dest->name);
    lib.cancel_job(http.get(), dest->name, id, 0);
    return service_error(lib, "the labels could not be sent to the print service");
  }
  if (lib.finish_document(http.get(), dest->name) > IPP_STATUS_OK_CONFLICTING) {
    return service_error(lib, "the print service did not accept the labels");
  }
  return std::nullopt;
}

}  // namespace tagsmith::sheets
