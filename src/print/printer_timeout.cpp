#include "print/printer_timeout.hpp"

#include <cmath>
#include <csignal>
#include <cstdlib>

#include "console/keys.hpp"
#include "console/signals.hpp"

namespace tagsmith {

std::chrono::milliseconds printer_timeout() {
  constexpr double kMaxSeconds = 24.0 * 60 * 60;
  const char* text = std::getenv("TAGSMITH_PRINTER_TIMEOUT");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end == '\0' && seconds > 0 && seconds <= kMaxSeconds) {
      return std::chrono::milliseconds(std::llround(seconds * 1000));
    }
  }
  return kDefaultPrinterTimeout;
}

std::string timeout_text(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

void end_if_signalled() {
  if (const int sig = conio::signals::termination()) {
    throw conio::InputEnded(sig == SIGHUP ? conio::EndReason::hangup
                                          : conio::EndReason::terminated);
  }
}

}  // namespace tagsmith
