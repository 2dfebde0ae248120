#include "print/fd_printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "print/printer_timeout.hpp"

namespace tagsmith {
namespace {

using Clock = std::chrono::steady_clock;

// Non-blocking only while a label is written: the open file may be shared
// with the shell that started us (exec 4>/dev/usb/lp0).
class NonBlocking {
 public:
  explicit NonBlocking(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    // Same test as in the constructor: a descriptor that was already non-blocking is left so.
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) ::fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

// Waits until fd takes data, an ending signal comes, or `deadline` passes
// (false).
bool wait_writable(int fd, Clock::time_point deadline, const StopSignal& stop) {
  for (;;) {
    stop.end_if_signalled();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {stop.wake(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1,
                             static_cast<int>(std::min<long long>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) return true;  // let the write report it
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      stop.end_if_signalled();
      if (stop.drain != nullptr) stop.drain();  // a SIGCONT; the key wait still sees it
    }
    if (ready > 0 && fds[0].revents != 0) return true;
  }
}

}  // namespace

Delivery FdPrinter::deliver_label() {
  std::string label;
  label.swap(label_);
  const std::chrono::milliseconds timeout = timeout_;
  const NonBlocking non_blocking(fd_);
  std::size_t done = 0;
  Clock::time_point deadline = Clock::now() + timeout;
  while (done < label.size()) {
    stop_.end_if_signalled();
    const ssize_t n = ::write(fd_, label.data() + done, label.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = Clock::now() + timeout;  // it is taking data
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_writable(fd_, deadline, stop_)) continue;
      return tl::unexpected(UndeliveredLabel{
          "The printer is not taking data.",
          "It took nothing for " + timeout_text(timeout) + " and may hold part of a label.",
          LabelOutcome::stalled});
    }
    return tl::unexpected(not_printed(std::string("writing to the printer failed: ") +
                                      std::strerror(n < 0 ? errno : EIO)));
  }
  return {};
}

Result<> FdPrinter::end_label() {
  if (auto delivered = deliver_label(); !delivered) return failure(delivered.error().why);
  return {};
}

std::optional<DeliveredTo> FdPrinter::delivered_to() const {
  // A printer device took them, or a file holds them as the printer takes
  // them; a pipe's or socket's reader may never read them.
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    return std::nullopt;
  }
  return DeliveredTo{"Sent",
                     "into descriptor " + std::to_string(fd_) + ", " +
                         (S_ISFIFO(st.st_mode) ? "a pipe" : "a socket"),
                     "whether they are printed is up to the program reading it"};
}

bool open_for_writing(int fd) {
  // F_GETFL fails on a descriptor that is not open, which counts as not writable.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int mode = flags & O_ACCMODE;
  return mode == O_WRONLY || mode == O_RDWR;
}

}  // namespace tagsmith
