#include "print/cups_printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "print/cups_job_status.hpp"
#include "print/cups_library.hpp"
#include "print/cups_password.hpp"
#include "print/job_state.hpp"
#include "print/job_watchdog.hpp"
#include "print/printer_timeout.hpp"

namespace tagsmith {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kConnectSlice{1000};
constexpr std::chrono::milliseconds kLookAtJob{2000};
constexpr std::chrono::milliseconds kLookAgain{100};
// libcups' own wait before it asks the watchdog whether to go on.
constexpr double kWaitSlice = 0.25;

LabelNews not_printed(std::string why) { return LabelNews{kNotPrinted, std::move(why)}; }

std::string service_error(const CupsLibrary& lib, const char* what) {
  const char* detail = lib.last_error();
  return std::string(what) +
         (detail != nullptr && *detail != '\0' ? std::string(": ") + detail : "");
}

// What a destination is sent. Every destination gets the printer's own
// bytes for now; one that cannot print ESC/P will get a rendered page here.
struct Document {
  const char* format;
  const std::string& bytes;
};
Document document_for(const cups_dest_t& /*dest*/, const std::string& label) {
  return {CUPS_FORMAT_RAW, label};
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

// A job just accepted is looked at for a moment: a paused queue or a
// failing printer must not pass for a printed label.
std::optional<LabelNews> look_at_job(const CupsLibrary& lib, http_t* http, const cups_dest_t& dest,
                                     int id, const JobWatchdog& watchdog) {
  const char* supported = lib.get_option("printer-uri-supported", dest.num_options, dest.options);
  const std::string uri = supported != nullptr && *supported != '\0'
                              ? std::string(supported)
                              : std::string("ipp://localhost/printers/") + dest.name;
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

std::optional<LabelNews> send_job(const CupsLibrary& lib, const std::string& label,
                                  JobWatchdog& watchdog) {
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

  const Document document = document_for(*dest, label);
  const int id = lib.create_job(http.get(), dest->name, "Tagsmith label", 0, nullptr);
  if (id == 0) return not_printed(service_error(lib, "the print service refused the label"));
  if (lib.start_document(http.get(), dest->name, id, "Tagsmith label", document.format, 1) !=
      HTTP_STATUS_CONTINUE) {
    lib.cancel_job(http.get(), dest->name, id, 0);
    return not_printed(service_error(lib, "the print service refused the label"));
  }
  if (lib.write_data(http.get(), document.bytes.data(), document.bytes.size()) !=
      HTTP_STATUS_CONTINUE) {
    lib.finish_document(http.get(), dest->name);
    lib.cancel_job(http.get(), dest->name, id, 0);
    return not_printed(service_error(lib, "the label could not be sent to the print service"));
  }
  if (lib.finish_document(http.get(), dest->name) > IPP_STATUS_OK_CONFLICTING) {
    return not_printed(service_error(lib, "the print service did not accept the label"));
  }
  return look_at_job(lib, http.get(), *dest, id, watchdog);
}

}  // namespace

std::optional<LabelNews> CupsPrinter::deliver_label() {
  std::string label;
  label.swap(job_);
  const CupsLibrary& lib = cups_library();
  if (!lib.loaded()) {
    return not_printed(std::string("the print service's library (") + CupsLibrary::kName +
                       ") cannot be loaded");
  }
  const std::chrono::milliseconds timeout = printer_timeout();
  std::optional<LabelNews> news;
  {
    JobWatchdog watchdog(timeout);
    const QuietStderr quiet;
    const PasswordAsk password(lib, watchdog);
    news = send_job(lib, label, watchdog);
    password.rethrow();
    end_if_signalled();
    if (password.refused()) return not_printed("the print service refused the password");
    if (password.gave_up()) return not_printed("no password was given to the print service");
    if (watchdog.timed_out()) {
      return not_printed("the print service did not take the label within " +
                         timeout_text(timeout));
    }
  }
  return news;
}

std::optional<std::string> CupsPrinter::end_label() {
  if (auto news = deliver_label()) return news->why;
  return std::nullopt;
}

}  // namespace tagsmith
