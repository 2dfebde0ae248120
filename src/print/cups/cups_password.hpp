#pragma once
// The print service's password question for one label, on our own screen:
// one answer only, and asked again the service has refused it.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "print/cups/cups_library.hpp"
#include "print/cups/job_watchdog.hpp"

namespace tagsmith {

// Asks for the password of a user on a server; empty or nullopt when the
// user gives up. May throw (the input ended): the job is abandoned and the
// exception goes on once libcups has returned.
using PasswordPrompt =
    std::function<std::optional<std::string>(std::string_view user, std::string_view server)>;

class PasswordAsk {
 public:
  PasswordAsk(const CupsLibrary& lib, JobWatchdog& watchdog, const PasswordPrompt& prompt);
  ~PasswordAsk();  // libcups is left with a callback that never asks
  PasswordAsk(const PasswordAsk&) = delete;
  PasswordAsk& operator=(const PasswordAsk&) = delete;

  bool refused() const { return refused_; }
  bool gave_up() const { return gave_up_; }
  // Rethrows what the question threw (an end of input): it could not
  // cross libcups.
  void rethrow() const;

 private:
  static const char* callback(const char*, http_t*, const char*, const char*, void* data);
  const char* ask() noexcept;

  const CupsLibrary& lib_;
  JobWatchdog& watchdog_;
  const PasswordPrompt& prompt_;
  std::string answer_;
  bool asked_ = false;
  bool refused_ = false;
  bool gave_up_ = false;
  std::exception_ptr thrown_;
};

}  // namespace tagsmith
