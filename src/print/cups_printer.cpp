#include "print/cups_printer.hpp"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cstring>
#include <memory>

namespace tagsmith {
namespace {

constexpr int kTimeoutMs = 10000;
constexpr const char* kLibrary = "libcups.so.2";

// libcups is loaded when the first label goes to the print service: linked
// in, it and the libraries it pulls in would slow every start of the
// program, also for users who print through descriptor 4.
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
        bind(create_job, "cupsCreateJob") && bind(start_document, "cupsStartDocument") &&
        bind(write_data, "cupsWriteRequestData") && bind(finish_document, "cupsFinishDocument") &&
        bind(cancel_job, "cupsCancelJob2") && bind(last_error, "cupsLastErrorString") &&
        bind(connection_error, "httpError");
    if (!all) {
      ::dlclose(handle);
      handle = nullptr;
    }
  }
  // Stays loaded for the life of the process: libcups keeps state of its
  // own (the connection cache, the last error) that outlives each job.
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

}  // namespace

std::optional<std::string> CupsPrinter::end_label() {
  std::string job;
  job.swap(job_);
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
    // A service that never answers also comes back without a destination.
    if (const int error = lib.connection_error(http.get()); error != 0) {
      return std::string("the print service did not answer: ") + std::strerror(error);
    }
    return service_error(lib, "the print service has no default printer");
  }

  const int id = lib.create_job(http.get(), dest->name, "Tagsmith label", 0, nullptr);
  if (id == 0) return service_error(lib, "the print service refused the label");
  if (lib.start_document(http.get(), dest->name, id, "Tagsmith label", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    lib.cancel_job(http.get(), dest->name, id, 0);
    return service_error(lib, "the print service refused the label");
  }
  if (lib.write_data(http.get(), job.data(), job.size()) != HTTP_STATUS_CONTINUE) {
    lib.finish_document(http.get(), dest->name);
    lib.cancel_job(http.get(), dest->name, id, 0);
    return service_error(lib, "the label could not be sent to the print service");
  }
  if (lib.finish_document(http.get(), dest->name) > IPP_STATUS_OK_CONFLICTING) {
    return service_error(lib, "the print service did not accept the label");
  }
  return std::nullopt;
}

}  // namespace tagsmith
