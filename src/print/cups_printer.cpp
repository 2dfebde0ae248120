#include "print/cups_printer.hpp"

#include <cups/cups.h>

#include <memory>

namespace tagsmith {
namespace {

constexpr int kTimeoutMs = 10000;

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
struct DestFreer {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

std::string service_error(const char* what) {
  const char* detail = cupsLastErrorString();
  return std::string(what) + (detail != nullptr && *detail != '\0' ? std::string(": ") + detail : "");
}

}  // namespace

std::optional<std::string> CupsPrinter::end_label() {
  std::string job;
  job.swap(job_);

  std::unique_ptr<http_t, HttpCloser> http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                                        cupsEncryption(), 1, kTimeoutMs, nullptr));
  if (!http) return std::string("the print service cannot be reached (") + cupsServer() + ")";
  httpSetTimeout(http.get(), kTimeoutMs / 1000.0, nullptr, nullptr);

  std::unique_ptr<cups_dest_t, DestFreer> dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
  if (!dest) return service_error("the print service has no default printer");

  const int id = cupsCreateJob(http.get(), dest->name, "Tagsmith label", 0, nullptr);
  if (id == 0) return service_error("the print service refused the label");
  if (cupsStartDocument(http.get(), dest->name, id, "Tagsmith label", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http.get(), dest->name, id, 0);
    return service_error("the print service refused the label");
  }
  if (cupsWriteRequestData(http.get(), job.data(), job.size()) != HTTP_STATUS_CONTINUE) {
    cupsFinishDocument(http.get(), dest->name);
    cupsCancelJob2(http.get(), dest->name, id, 0);
    return service_error("the label could not be sent to the print service");
  }
  if (cupsFinishDocument(http.get(), dest->name) > IPP_STATUS_OK_CONFLICTING) {
    return service_error("the print service did not accept the label");
  }
  return std::nullopt;
}

}  // namespace tagsmith
