/*
 * Prepares a child's arguments and environment before fork and finishes its set-up after it. The
 * strings and pointers are built first because allocating memory is not async-signal-safe. The
 * child then puts its descriptors in order and calls exec_program last, as that call does not
 * return.
 */
#include "e2e/harness/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

// The result points into the strings' own buffers, so `strings` must outlive it and stay
// unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> usual_environment(const std::string& home, const std::string& lang) {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home,
                                  "LANG=" + lang};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

void put_on_descriptor_4(int printer) {
  if (printer >= 0) {
    // If printer were already 4, dup2 onto itself would keep a close-on-exec flag; the detour
    // through 10 or above makes descriptor 4 a fresh copy that survives exec.
    const int high = ::fcntl(printer, F_DUPFD, 10);
    if (high < 0 || ::dup2(high, 4) < 0) ::_exit(125);
    ::close(3);
    ::close_range(5, ~0U, 0);
  } else {
    ::close_range(3, ~0U, 0);
  }
}

void exec_program(const char* program, char** argv, char** envp, const char* cwd,
                  const std::optional<rlim_t>& file_size_limit) {
  // Signals the test runner ignores or blocks must not stay so in the program.
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // This comes before execve, so a relative program path is looked up from the new folder.
  if (::chdir(cwd) != 0) ::_exit(126);
  if (file_size_limit) {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = *file_size_limit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(124);
  }
  ::execve(program, argv, envp);
  ::_exit(127);
}

ExitStatus decode_wait_status(int raw) {
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
  }
  return status;
}

}  // namespace testing_support
