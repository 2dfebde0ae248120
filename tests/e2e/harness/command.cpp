/*
 * Starts programs without a terminal and collects their output and their end. Both run_command and
 * RunningCommand go through start, which forks, sets up descriptors 0 to 2 and 4 and execs.
 * run_command drains both pipes side by side, then reaps the child; RunningCommand sends the
 * output to a log and clears pid_ once the child is reaped, so that a reused pid is not signalled.
 */
#include "e2e/harness/command.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "e2e/harness/child_process.hpp"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `command` in a session of its own with `out` and `err` as its
// standard output and error.
pid_t start(const Command& command, int out, int err) {
  std::vector<std::string> args = {command.program};
  args.insert(args.end(), command.args.begin(), command.args.end());
  // The caller's settings come first because glibc's getenv returns the first match: a LANG given
  // here wins over the usual one.
  std::vector<std::string> env = command.env;
  for (std::string& setting : usual_environment(command.cwd, command.lang)) {
    env.push_back(std::move(setting));
  }
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  const std::string input = command.stdin_path.empty() ? "/dev/null" : command.stdin_path;
  const char* fd4_path = command.fd4_path ? command.fd4_path->c_str() : nullptr;

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    const int in = ::open(input.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
    const int printer =
        fd4_path != nullptr ? ::open(fd4_path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (fd4_path != nullptr && printer < 0) ::_exit(123);
    put_on_descriptor_4(printer);
    exec_program(command.program.c_str(), argv.data(), envp.data(), command.cwd.c_str(),
                 command.file_size_limit);
  }
  return pid;
}

}  // namespace

CommandResult run_command(const Command& command, std::chrono::milliseconds timeout) {
  int out[2], err[2];
  // The pipe ends themselves are close-on-exec, but the copies that dup2 puts on 1 and 2 lose that
  // flag and stay open in the program.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The parent must drop its write ends once the child has them, or the read ends would never
  // report end of file.
  const pid_t pid = start(command, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  CommandResult result;
  const auto deadline = Clock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0 && Clock::now() < deadline) {
    // Slices of 50 ms let the loop look at the deadline again even when the program prints
    // nothing.
    if (::poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors, and the clean-up loop below takes -1 as already closed.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int raw = 0;
  // A pipe still open here means the time ran out. The kill has to come before wait4, which would
  // otherwise block on a running program.
  if (open_pipes > 0) ::kill(pid, SIGKILL);
  struct rusage usage {};
  ::wait4(pid, &raw, 0, &usage);
  result.status = decode_wait_status(raw);
  result.peak_kb = usage.ru_maxrss;
  if (open_pipes > 0) result.err += "\n(killed: no end within the time allowed)";
  return result;
}

RunningCommand::RunningCommand(const Command& command, const std::string& log_path) {
  const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) throw std::runtime_error("cannot open " + log_path);
  try {
    pid_ = start(command, log, log);
  } catch (...) {
    ::close(log);
    throw;
  }
  ::close(log);
}

RunningCommand::~RunningCommand() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool RunningCommand::ended() {
  if (pid_ <= 0) return true;
  int raw = 0;
  // WNOHANG gives 0 while the program runs. After the reap pid_ is -1, so later calls answer true
  // without waiting again.
  if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

bool RunningCommand::ended_within(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ended()) {
    if (Clock::now() >= deadline) return false;
    ::usleep(5000);
  }
  return true;
}

}  // namespace testing_support
