#include "print/cups/cups_job.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "print/cups/cups_job_status.hpp"
#include "print/cups/cups_request.hpp"
#include "print/cups/job_state.hpp"
#include "print/printer_timeout.hpp"

namespace tagsmith {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kConnectSlice{1000};
constexpr std::chrono::milliseconds kLookAtJob{2000};
constexpr std::chrono::milliseconds kLookAgain{100};
// The question after the deadline: the deadline stays one figure.
constexpr std::chrono::milliseconds kLastQuestion{200};
// libcups' own wait before it asks the watchdog whether to go on.
constexpr double kWaitSlice = 0.1;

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

// One dimension of a media-size collection: a figure, or a range.
bool dimension(const CupsLibrary& lib, ipp_t* size, const char* name, int& low, int& high) {
  ipp_attribute_t* a = lib.find_attribute(size, name, IPP_TAG_ZERO);
  if (a == nullptr) return false;
  if (lib.value_tag(a) == IPP_TAG_RANGE) {
    low = lib.get_range(a, 0, &high);
    return true;
  }
  if (lib.value_tag(a) != IPP_TAG_INTEGER) return false;
  low = high = lib.get_integer(a, 0);
  return true;
}

void add_size(const CupsLibrary& lib, ipp_t* size, std::vector<MediaSize>& sizes) {
  MediaSize s;
  if (size != nullptr && dimension(lib, size, "x-dimension", s.width_min, s.width_max) &&
      dimension(lib, size, "y-dimension", s.height_min, s.height_max)) {
    sizes.push_back(s);
  }
}

// The sizes of media-size-supported and of media-col-database's media-size.
void media_sizes(const CupsLibrary& lib, ipp_t* printer, std::vector<MediaSize>& sizes) {
  if (ipp_attribute_t* a =
          lib.find_attribute(printer, "media-size-supported", IPP_TAG_BEGIN_COLLECTION)) {
    for (int i = 0; i < lib.get_count(a); ++i) add_size(lib, lib.get_collection(a, i), sizes);
  }
  if (ipp_attribute_t* a =
          lib.find_attribute(printer, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
    for (int i = 0; i < lib.get_count(a); ++i) {
      ipp_t* col = lib.get_collection(a, i);
      ipp_attribute_t* size = col != nullptr
                                  ? lib.find_attribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION)
                                  : nullptr;
      if (size != nullptr) add_size(lib, lib.get_collection(size, 0), sizes);
    }
  }
}

// The destination `printer` names ("zebra", or "zebra/labels" for an
// instance, as lp takes it), or the default one when it is empty.
cups_dest_t* named(const CupsLibrary& lib, http_t* http, const std::string& printer) {
  if (printer.empty()) return lib.named_dest(http, nullptr, nullptr);
  const std::size_t slash = printer.find('/');
  const std::string queue = printer.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : printer.substr(slash + 1);
  return lib.named_dest(http, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
}

// The destination named, or why there is none: an unknown name is told
// with the queues there are.
std::string no_destination(const CupsLibrary& lib, http_t* http, const std::string& printer) {
  cups_dest_t* dests = nullptr;
  const int count = lib.get_dests(http, &dests);
  std::string names;
  for (int i = 0; i < count; ++i) {
    if (!names.empty()) names += ", ";
    names += dests[i].name;
    if (dests[i].instance != nullptr) names += std::string("/") + dests[i].instance;
  }
  lib.free_dests(count, dests);
  return "the print service has no printer " + printer +
         (names.empty() ? " (it has no printers at all)" : " (it has " + names + ")");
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
  const Ipp printer =
      ask_service(lib, http, IPP_OP_GET_PRINTER_ATTRIBUTES, uri, 0,
                  {"printer-make-and-model", "document-format-supported", "printer-device-id",
                   "printer-resolution-default", "media-supported", "media-size-supported",
                   "media-col-database", "media-ready"});
  if (!printer) return facts;
  facts.device_id = text_of(lib, printer.get(), "printer-device-id", IPP_TAG_TEXT);
  if (ipp_attribute_t* a =
          lib.find_attribute(printer.get(), "printer-resolution-default", IPP_TAG_RESOLUTION)) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = lib.get_resolution(a, 0, &y, &units);
    facts.dpi = units == IPP_RES_PER_INCH ? x : static_cast<int>(std::lround(x * 2.54));
  }
  for (const char* name : {"media-supported", "media-ready"}) {
    if (ipp_attribute_t* a = lib.find_attribute(printer.get(), name, IPP_TAG_ZERO)) {
      auto& into = std::strcmp(name, "media-ready") == 0 ? facts.media_ready : facts.media;
      for (int i = 0; i < lib.get_count(a); ++i) {
        if (const char* media = lib.get_string(a, i, nullptr)) into.emplace_back(media);
      }
    }
  }
  media_sizes(lib, printer.get(), facts.sizes);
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
// failing printer must not pass for a printed document. Empty when the
// deadline came first.
std::optional<JobJudgement> look_at_job(const CupsLibrary& lib, http_t* http,
                                        const std::string& uri, int id,
                                        const JobWatchdog& watchdog) {
  const auto until = Clock::now() + kLookAtJob;
  for (;;) {
    const bool final = Clock::now() >= until;
    const std::optional<JobStatus> status = job_status(lib, http, uri, id);
    if (watchdog.fired()) return std::nullopt;
    if (!status) {
      return JobJudgement{
          JobVerdict::on_its_way,
          UndeliveredLabel{kLabelOnItsWay, "the print service did not say what became of it",
                           LabelOutcome::on_its_way}};
    }
    JobJudgement judgement = judge_job(*status, final);
    if (judgement.verdict != JobVerdict::undecided) return judgement;
    std::this_thread::sleep_for(kLookAgain);
  }
}

// "The label was sent; the printer had not confirmed it within 2 s."
UndeliveredLabel unconfirmed(const JobDocument& doc, std::chrono::milliseconds budget,
                             const std::string& job, const std::string& state) {
  std::string what = doc.what;
  if (!what.empty()) what[0] = static_cast<char>(what[0] - 'a' + 'A');
  what += doc.plural ? " were sent; the printer had not confirmed them within "
                     : " was sent; the printer had not confirmed it within ";
  return UndeliveredLabel{what + timeout_text(budget) + ".",
                          "It is job " + job + ", and " + state + "; sending " +
                              (doc.plural ? "them" : "it") + " again could print " +
                              (doc.plural ? "them" : "it") + " twice",
                          LabelOutcome::unconfirmed};
}

// The deadline passed once the job existed: what became of it is asked
// of the service on a new connection, in a moment of its own, never
// assumed. A job whose document never arrived whole is cancelled, so
// that it cannot print later, and then is truly not printed.
std::optional<UndeliveredLabel> after_deadline(const CupsLibrary& lib, const std::string& uri,
                                               const std::string& dest, int id,
                                               const JobDocument& doc, bool sent_whole,
                                               std::chrono::milliseconds budget,
                                               const StopSignal& stop) {
  const std::string job = dest + "-" + std::to_string(id);
  const std::string late =
      "the print service did not take " + doc.what + " within " + timeout_text(budget);
  JobWatchdog question(kLastQuestion, stop);
  const Http http = connect(lib, question);
  std::optional<JobStatus> status;
  if (http) status = job_status(lib, http.get(), uri, id);
  if (!status || question.fired()) {
    if (sent_whole) return unconfirmed(doc, budget, job, "the print service did not answer");
    return not_printed(late);
  }
  if (!sent_whole || still_incoming(*status)) {
    if (lib.cancel_job(http.get(), dest.c_str(), id, 0) == IPP_STATUS_OK) return not_printed(late);
    return unconfirmed(doc, budget, job, "it could not be cancelled");
  }
  JobJudgement judgement = judge_job(*status, true);
  if (judgement.verdict == JobVerdict::on_its_way) {
    return unconfirmed(doc, budget, job, judgement.news->why);
  }
  return std::move(judgement.news);  // printed (none), waiting or failed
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

std::optional<UndeliveredLabel> send_job(const CupsLibrary& lib, JobWatchdog& watchdog,
                                         const std::string& printer, const std::string& what,
                                         const DocumentFor& document_for) {
  // Before the job exists, a deadline that passed is the reason for all.
  const auto before_job = [&](std::string why) {
    if (watchdog.timed_out()) {
      why = "the print service did not take " + what + " within " + timeout_text(watchdog.budget());
    }
    return not_printed(std::move(why));
  };
  const Http http = connect(lib, watchdog);
  if (!http) {
    return before_job(std::string("the print service cannot be reached (") + lib.server() + ")");
  }

  auto freer = [&lib](cups_dest_t* dest) { lib.free_dests(1, dest); };
  std::unique_ptr<cups_dest_t, decltype(freer)> dest(named(lib, http.get(), printer), freer);
  if (!dest) {
    // A service that never answers also comes back without a destination.
    if (const int error = lib.connection_error(http.get()); error != 0) {
      return before_job(std::string("the print service did not answer: ") + std::strerror(error));
    }
    if (!printer.empty() && !watchdog.timed_out()) {
      return before_job(no_destination(lib, http.get(), printer));
    }
    return before_job(service_error(lib, "the print service has no default printer"));
  }

  // Each question after the deadline would cost libcups a try of its own.
  if (watchdog.timed_out()) return before_job("");
  const std::string uri = printer_uri(lib, *dest);
  const DestinationFacts facts = facts_of(lib, http.get(), *dest, uri);
  if (watchdog.timed_out()) return before_job("");
  auto chosen = document_for(facts);
  if (auto* why = std::get_if<std::string>(&chosen)) return before_job(std::move(*why));
  const JobDocument& doc = std::get<JobDocument>(chosen);

  Options options(lib);
  if (!doc.media.empty()) options.add(CUPS_MEDIA, doc.media);
  if (doc.real_size) options.add("print-scaling", "none");
  const int id =
      lib.create_job(http.get(), dest->name, doc.name.c_str(), options.count(), options.get());
  if (id == 0) return before_job(service_error(lib, "the print service refused " + doc.what));

  // From here on the service holds a job.
  const auto late = [&](bool sent_whole) {
    return after_deadline(lib, uri, dest->name, id, doc, sent_whole, watchdog.budget(),
                          watchdog.stop());
  };
  if (lib.start_document(http.get(), dest->name, id, doc.name.c_str(), doc.format.c_str(), 1) !=
      HTTP_STATUS_CONTINUE) {
    if (watchdog.timed_out()) return late(false);
    lib.cancel_job(http.get(), dest->name, id, 0);
    return not_printed(service_error(lib, "the print service refused " + doc.what));
  }
  if (lib.write_data(http.get(), doc.bytes.data(), doc.bytes.size()) != HTTP_STATUS_CONTINUE) {
    if (watchdog.timed_out()) return late(false);
    lib.finish_document(http.get(), dest->name);
    lib.cancel_job(http.get(), dest->name, id, 0);
    return not_printed(service_error(lib, doc.what + " could not be sent to the print service"));
  }
  const ipp_status_t finished = lib.finish_document(http.get(), dest->name);
  if (watchdog.timed_out()) return late(true);
  if (finished > IPP_STATUS_OK_CONFLICTING) {
    return not_printed(service_error(lib, "the print service did not accept " + doc.what));
  }
  std::optional<JobJudgement> judgement = look_at_job(lib, http.get(), uri, id, watchdog);
  if (!judgement) {
    if (watchdog.timed_out()) return late(true);
    return std::nullopt;  // an ending signal: the caller ends the program
  }
  std::optional<UndeliveredLabel> news = std::move(judgement->news);
  if (news && news->fate == LabelOutcome::on_its_way) {
    news->why = "job " + std::string(dest->name) + "-" + std::to_string(id) + ": " + news->why;
  }
  return news;
}

std::optional<DestinationFacts> destination_facts(const CupsLibrary& lib, JobWatchdog& watchdog,
                                                  const std::string& printer) {
  const Http http = connect(lib, watchdog);
  if (!http) return std::nullopt;
  auto freer = [&lib](cups_dest_t* dest) { lib.free_dests(1, dest); };
  std::unique_ptr<cups_dest_t, decltype(freer)> dest(named(lib, http.get(), printer), freer);
  if (!dest || watchdog.timed_out()) return std::nullopt;
  DestinationFacts facts = facts_of(lib, http.get(), *dest, printer_uri(lib, *dest));
  if (watchdog.timed_out()) return std::nullopt;
  return facts;
}

}  // namespace tagsmith
