/*
 * Accepts clients on a Unix socket and feeds them an HTTP header that never completes, all from
 * one thread. The constructor listens before it starts that thread, so a client can connect as
 * soon as it returns; the destructor joins the thread before closing the listener it polls.
 */
#include "e2e/harness/trickling_service.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace testing_support {

TricklingService::TricklingService(std::string path) : path_(std::move(path)) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
  EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::listen(listener_, 8), 0);
  thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
}

TricklingService::~TricklingService() {
  thread_.request_stop();
  thread_.join();
  ::close(listener_);
  ::unlink(path_.c_str());
}

void TricklingService::serve(const std::stop_token& stop) {
  using Clock = std::chrono::steady_clock;
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nX-Slow: ";
  std::vector<std::pair<int, std::size_t>> clients;  // descriptor, bytes sent
  const auto until = Clock::now() + std::chrono::seconds{10};
  while (!stop.stop_requested() && Clock::now() < until) {
    pollfd listen_fd{listener_, POLLIN, 0};
    // This wait sets the pace: with no new connection, 100 ms pass between bytes, and a stop
    // request is noticed within about that time.
    if (::poll(&listen_fd, 1, 100) > 0) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client >= 0) clients.emplace_back(client, 0);
    }
    for (auto& [fd, sent] : clients) {
      char sink[4096];
      // The descriptor is non-blocking, so draining the request ends when nothing is waiting.
      while (::read(fd, sink, sizeof sink) > 0) {
      }
      const char byte = sent < answer.size() ? answer[sent] : 'a';
      // MSG_NOSIGNAL keeps a departed client from raising SIGPIPE in the test process.
      if (::send(fd, &byte, 1, MSG_NOSIGNAL) == 1) ++sent;
    }
  }
  for (const auto& client : clients) ::close(client.first);
}

}  // namespace testing_support
