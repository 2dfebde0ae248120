/*
 * Answers libcups' password callback from a prompt for as long as a PasswordAsk lives. The outcome
 * is kept in flags and a stored exception, which the owner reads after libcups has returned.
 */
#include "print/cups/cups_password.hpp"

#include <algorithm>

namespace tagsmith {
namespace {

// Outside a job libcups must not ask at the terminal either.
const char* never(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

PasswordAsk::PasswordAsk(const CupsLibrary& lib, JobWatchdog& watchdog,
                         const PasswordPrompt& prompt)
    : lib_(lib), watchdog_(watchdog), prompt_(prompt) {
  lib_.set_password_cb(&PasswordAsk::callback, this);
}

PasswordAsk::~PasswordAsk() {
  // libcups still holds a pointer to this object, which would dangle at the next question.
  lib_.set_password_cb(&never, nullptr);
  std::fill(answer_.begin(), answer_.end(), '\0');
}

void PasswordAsk::rethrow() const {
  if (thrown_) std::rethrow_exception(thrown_);
}

const char* PasswordAsk::callback(const char*, http_t*, const char*, const char*, void* data) {
  return static_cast<PasswordAsk*>(data)->ask();
}

const char* PasswordAsk::ask() noexcept {
  if (asked_) {
    refused_ = true;
    return nullptr;
  }
  asked_ = true;
  watchdog_.pause();
  std::optional<std::string> answer;
  try {
    const char* user = lib_.user();
    const char* server = lib_.server();
    if (prompt_) answer = prompt_(user != nullptr ? user : "", server != nullptr ? server : "");
  } catch (...) {
    thrown_ = std::current_exception();
    answer.reset();
  }
  // Reached after a throw as well, since the catch above keeps the exception for rethrow().
  watchdog_.resume();
  if (!answer || answer->empty()) {
    gave_up_ = true;
    return nullptr;
  }
  // Kept in the member because the returned pointer must outlive this call.
  answer_ = std::move(*answer);
  return answer_.c_str();
}

}  // namespace tagsmith
