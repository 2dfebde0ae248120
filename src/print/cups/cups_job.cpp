#include "print/cups/cups_job.hpp"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "print/cups/cups_job_status.hpp"
#include "print/cups/cups_request.hpp"
#include "print/cups/job_state.hpp"

namespace tagsmith {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kConnectSlice{1000};
constexpr std::chrono::milliseconds kLookAtJob{2000};
constexpr std::chrono::milliseconds kLookAgain{100};
// libcups' own wait before it asks the watchdog whether to go on.
constexpr double kWaitSlice = 0.25;

LabelNews not_printed(std::string why) { return LabelNews{kNotPrinted, std::move(why)}; }

std::string service_error(const CupsLibrary& lib, const std::string& what) {
  const char* detail = lib.last_error();
  return what + (detail != nullptr && *detail != '\0' ? std::string(": ") + detail : "");
}

struct HttpCloser {
  const CupsLibrary* lib;
  JobWatchdog* watchdog;
  void operator()(http_t* http) const {
    watchdog->watch(-1);  // the number may be taken again once closed
    lib->close(http);
  }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

int keep_waiting(http_t*, void* data) { return static_cast<JobWatchdog*>(data)->fired() ? 0 : 1; }

// Connects in short tries, so that an ending signal is seen while a
// server that drops the connection request is waited for.
Http connect(const CupsLibrary& lib, JobWatchdog& watchdog) {
  for (;;) {
    const auto left = watchdog.left();
    if (left.count() <= 0) return Http(nullptr, HttpCloser{&lib, &watchdog});
    const auto slice = std::min(left, kConnectSlice);
    const auto start = Clock::now();
    http_t* http = lib.connect(lib.server(), lib.port(), nullptr, AF_UNSPEC, lib.encryption(), 1,
                               static_cast<int>(slice.count()), nullptr);
    if (http != nullptr) {
      watchdog.watch(lib.get_fd(http));
      lib.set_timeout(http, kWaitSlice, keep_waiting, &watchdog);
      return Http(http, HttpCloser{&lib, &watchdog});
    }
    // Refused at once: there is nothing to wait for.
    if (Clock::now() - start < slice * 9 / 10) return Http(nullptr, HttpCloser{&lib, &watchdog});
  }
}

std::string printer_uri(const CupsLibrary& lib, const cups_dest_t& dest) {
  const char* supported = lib.get_option("printer-uri-supported", dest.num_options, dest.options);
  return supported != nullptr && *supported != '\0'
             ? std::string(supported)
             : std::string("ipp://localhost/printers/") + dest.name;
}

// The destination's model and formats; the model also comes with the
// destination itself, for a service that will not answer the question.
DestinationFacts facts_of(const CupsLibrary& lib, http_t* http, const cups_dest_t& dest,
                          const std::string& uri) {
  DestinationFacts facts;
  facts.name = dest.name;
  if (const char* model =
          lib.get_option("printer-make-and-model", dest.num_options, dest.options)) {
    facts.make_and_model = model;
  }
  const Ipp printer = ask_service(lib, http, IPP_OP_GET_PRINTER_ATTRIBUTES, uri, 0,
                                  {"printer-make-and-model", "document-format-supported"});
  if (!printer) return facts;
  if (ipp_attribute_t* a =
          lib.find_attribute(printer.get(), "printer-make-and-model", IPP_TAG_TEXT)) {
    if (const char* model = lib.get_string(a, 0, nullptr)) facts.make_and_model = model;
  }
  if (ipp_attribute_t* a =
          lib.find_attribute(printer.get(), "document-format-supported", IPP_TAG_MIMETYPE)) {
    for (int i = 0; i < lib.get_count(a); ++i) {
      if (const char* format = lib.get_string(a, i, nullptr)) facts.formats.emplace_back(format);
    }
  }
  return facts;
}

// A job just accepted is looked at for a moment: a paused queue or a
// failing printer must not pass for a printed document.
std::optional<LabelNews> look_at_job(const CupsLibrary& lib, http_t* http, const std::string& uri,
                                     int id, const JobWatchdog& watchdog) {
  const auto until = Clock::now() + kLookAtJob;
  for (;;) {
    const bool final = Clock::now() >= until;
    const std::optional<JobStatus> status = job_status(lib, http, uri, id);
    if (!status || watchdog.fired()) return std::nullopt;  // accepted; nothing more to tell
    JobJudgement judgement = judge_job(*status, final);
    if (judgement.verdict != JobVerdict::undecided) return std::move(judgement.news);
    std::this_thread::sleep_for(kLookAgain);
  }
}

class Options {
 public:
  explicit Options(const CupsLibrary& lib) : lib_(lib) {}
  ~Options() { lib_.free_options(count_, options_); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  void add(const char* name, const std::string& value) {
    count_ = lib_.add_option(name, value.c_str(), count_, &options_);
  }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  const CupsLibrary& lib_;
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

}  // namespace

std::optional<LabelNews> send_job(const CupsLibrary& lib, JobWatchdog& watchdog,
                                  const DocumentFor& document_for) {
  const Http http = connect(lib, watchdog);
  if (!http) {
    return not_printed(std::string("the print service cannot be reached (") + lib.server() + ")");
  }

  auto freer = [&lib](cups_dest_t* dest) { lib.free_dests(1, dest); };
  std::unique_ptr<cups_dest_t, decltype(freer)> dest(lib.named_dest(http.get(), nullptr, nullptr),
                                                     freer);
  if (!dest) {
    // A service that never answers also comes back without a destination.
    if (const int error = lib.connection_error(http.get()); error != 0) {
      return not_printed(std::string("the print service did not answer: ") + std::strerror(error));
    }
    return not_printed(service_error(lib, "the print service has no default printer"));
  }

  const std::string uri = printer_uri(lib, *dest);
  auto chosen = document_for(facts_of(lib, http.get(), *dest, uri));
  if (auto* why = std::get_if<std::string>(&chosen)) return not_printed(std::move(*why));
  const JobDocument& doc = std::get<JobDocument>(chosen);

  Options options(lib);
  if (!doc.media.empty()) options.add(CUPS_MEDIA, doc.media);
  if (doc.real_size) options.add("print-scaling", "none");
  const int id =
      lib.create_job(http.get(), dest->name, doc.name.c_str(), options.count(), options.get());
  if (id == 0) return not_printed(service_error(lib, "the print service refused " + doc.what));
  if (lib.start_document(http.get(), dest->name, id, doc.name.c_str(), doc.format.c_str(), 1) !=
      HTTP_STATUS_CONTINUE) {
    lib.cancel_job(http.get(), dest->name, id, 0);
    return not_printed(service_error(lib, "the print service refused " + doc.what));
  }
  if (lib.write_data(http.get(), doc.bytes.data(), doc.bytes.size()) != HTTP_STATUS_CONTINUE) {
    lib.finish_document(http.get(), dest->name);
    lib.cancel_job(http.get(), dest->name, id, 0);
    return not_printed(service_error(lib, doc.what + " could not be sent to the print service"));
  }
  if (lib.finish_document(http.get(), dest->name) > IPP_STATUS_OK_CONFLICTING) {
    return not_printed(service_error(lib, "the print service did not accept " + doc.what));
  }
  return look_at_job(lib, http.get(), uri, id, watchdog);
}

}  // namespace tagsmith
