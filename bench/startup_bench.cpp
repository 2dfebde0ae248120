// Start-up of tagsmt32 on a pseudo-terminal: what the first menu frame costs
// in bytes and time, what a redraw of the unchanged menu sends, and the
// program's peak memory.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef TAGSMT32_PATH
#error "TAGSMT32_PATH must name the tagsmt32 program"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kQuiet = std::chrono::milliseconds(100);
constexpr auto kGiveUp = std::chrono::seconds(10);

struct Child {
  pid_t pid = -1;
  int fd = -1;
  Clock::time_point started;
};

Child start(const std::string& dir) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Child child;
  child.started = Clock::now();
  child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
  if (child.pid < 0) {
    std::perror("forkpty");
    std::exit(2);
  }
  if (child.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (int fd = 3; fd < 1024; ++fd) close(fd);  // no printer stream on 4
    const std::string home = "HOME=" + dir;
    char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(home.c_str()),
                   const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"),
                   nullptr};
    execle(TAGSMT32_PATH, TAGSMT32_PATH, static_cast<char*>(nullptr), env);
    _exit(127);
  }
  return child;
}

struct Burst {
  std::string bytes;
  Clock::time_point last_byte;
  bool ended = false;  // the terminal closed
};

// Reads until `until` has been seen (when given) and then nothing arrives for
// the quiet time.
Burst read_burst(const Child& child, const char* until) {
  Burst burst;
  burst.last_byte = Clock::now();
  const auto give_up = Clock::now() + kGiveUp;
  bool seen = until == nullptr;
  for (;;) {
    const auto now = Clock::now();
    if (now > give_up) break;
    const auto quiet_end = burst.last_byte + kQuiet;
    const int wait_ms =
        seen ? static_cast<int>(std::max<long>(
                   0,
                   std::chrono::duration_cast<std::chrono::milliseconds>(quiet_end - now).count()))
             : 50;
    pollfd p{child.fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready == 0) {
      if (seen && Clock::now() >= quiet_end) break;
      continue;
    }
    char buf[4096];
    const ssize_t n = read(child.fd, buf, sizeof buf);
    if (n <= 0) {
      burst.ended = true;
      break;
    }
    burst.last_byte = Clock::now();
    burst.bytes.append(buf, static_cast<std::size_t>(n));
    if (!seen && burst.bytes.find(until) != std::string::npos) seen = true;
  }
  return burst;
}

void send(const Child& child, const char* keys) {
  if (write(child.fd, keys, std::strlen(keys)) < 0) std::perror("write");
}

// Quits through the menu and waits for the program to end.
int quit(Child& child) {
  send(child, "5");
  read_burst(child, "Are you sure Y/N:");
  send(child, "y");
  for (;;) {
    char buf[4096];
    if (read(child.fd, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.fd);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Bytes a cursor move to (column, row) takes: ESC [ row ; column H.
std::size_t cursor_move_bytes(int column, int row) {
  return 4 + std::to_string(row).size() + std::to_string(column).size();
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tagsmith-bench.XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  std::ofstream(std::string(dir) + "/tagsmt.cfg") << "C\n";

  // The menu's texts, where they stand.
  struct Text {
    int column, row;
    const char* text;
  };
  const Text menu[] = {
      {28, 3, "Tagsmith"},
      {27, 4, "With small data storage."},
      {21, 6, "Select one of the following options:"},
      {21, 8, "1. (C)hange From Header Information"},
      {21, 10, "2. (S)elect to Information and Print Label"},
      {21, 12, "3. (A)dd new label to List"},
      {21, 14, "4. (F)uture Use"},
      {21, 16, "5. (Q)uit"},
      {21, 18, "Enter your choice:"},
  };
  std::size_t text_bytes = 0, move_bytes = 0;
  for (const Text& t : menu) {
    text_bytes += std::strlen(t.text);
    move_bytes += cursor_move_bytes(t.column, t.row);
  }
  // Bright white on blue as xterm-256color's setaf/setab give it: ESC[97m ESC[44m.
  const std::size_t colour_bytes = std::strlen("\033[97m\033[44m");
  const double frame_budget = 1.5 * static_cast<double>(text_bytes + move_bytes + colour_bytes);

  // First run: the frame, the redraw after "4", and memory.
  Child child = start(dir);
  const Burst first = read_burst(child, "Enter your choice:");
  send(child, "4");
  const Burst redraw = read_burst(child, nullptr);
  const int status = quit(child);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);

  // Time to the complete first frame: the last byte before the output goes quiet.
  std::vector<double> times;
  bool all_framed = first.bytes.find("Enter your choice:") != std::string::npos;
  for (int run = 0; run < 20; ++run) {
    Child timed = start(dir);
    const Burst frame = read_burst(timed, "Enter your choice:");
    all_framed = all_framed && frame.bytes.find("Enter your choice:") != std::string::npos;
    times.push_back(
        std::chrono::duration<double, std::milli>(frame.last_byte - timed.started).count());
    quit(timed);
  }
  std::sort(times.begin(), times.end());
  const double median = (times[9] + times[10]) / 2;

  std::filesystem::remove_all(dir);

  const bool frame_ok = static_cast<double>(first.bytes.size()) <= frame_budget;
  const bool redraw_ok = redraw.bytes.size() <= 64;
  const bool time_ok = median < 10.0;
  std::printf(
      "first menu frame:        %zu bytes (target <= %.0f: 1.5 x (%zu text + %zu cursor moves + "
      "%zu colour)) %s\n",
      first.bytes.size(), frame_budget, text_bytes, move_bytes, colour_bytes,
      frame_ok ? "met" : "NOT MET");
  std::printf("redraw after \"4\":        %zu bytes (target <= 64) %s\n", redraw.bytes.size(),
              redraw_ok ? "met" : "NOT MET");
  std::printf(
      "time to first frame:     median %.2f ms of 20 (min %.2f, max %.2f; target < 10 ms) %s\n",
      median, times.front(), times.back(), time_ok ? "met" : "NOT MET");
  std::printf("peak memory:             %ld KiB (ru_maxrss of the program)\n", usage.ru_maxrss);
  std::printf("exit status after Quit:  %d\n", status);
  if (!all_framed) std::printf("the menu never appeared completely\n");
  return frame_ok && redraw_ok && time_ok && all_framed ? 0 : 1;
}
