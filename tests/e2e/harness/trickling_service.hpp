#pragma once
// A print service on a local socket that answers one byte every 100 ms,
// for at most 10 s a connection, and stops by itself: libcups restarts its
// own timeout with every byte, so only a deadline of the program's ends
// the wait.
#include <stop_token>
#include <string>
#include <thread>

namespace testing_support {

class TricklingService {
 public:
  explicit TricklingService(std::string path);
  ~TricklingService();
  TricklingService(const TricklingService&) = delete;
  TricklingService& operator=(const TricklingService&) = delete;
  const std::string& path() const { return path_; }

 private:
  void serve(const std::stop_token& stop);

  std::string path_;
  int listener_ = -1;
  std::jthread thread_;
};

}  // namespace testing_support
