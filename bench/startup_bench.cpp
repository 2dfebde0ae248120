// tagsmt32 on a pseudo-terminal: what the first menu frame costs in bytes,
// write() calls and time, what each screen change and each typed character
// sends and in how many calls, and the program's peak memory. The calls are
// counted by write_counter, preloaded into the program.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifndef TAGSMT32_PATH
#error "TAGSMT32_PATH must name the tagsmt32 program"
#endif
#ifndef WRITE_COUNTER_PATH
#error "WRITE_COUNTER_PATH must name the write counter library"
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

Child start(const std::string& dir, const std::string& write_log = {}) {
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
    const std::string preload = std::string("LD_PRELOAD=") + WRITE_COUNTER_PATH;
    const std::string log = "TAGSMITH_WRITE_LOG=" + write_log;
    std::vector<char*> env = {
        const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(home.c_str()),
        const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8")};
    if (!write_log.empty()) {
      env.push_back(const_cast<char*>(preload.c_str()));
      env.push_back(const_cast<char*>(log.c_str()));
    }
    env.push_back(nullptr);
    execve(TAGSMT32_PATH, std::array<char*, 2>{const_cast<char*>(TAGSMT32_PATH), nullptr}.data(),
           env.data());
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

// The write() calls the program made since the last look, from the log.
struct Calls {
  std::size_t count = 0;
  std::size_t bytes = 0;
};

class WriteLog {
 public:
  explicit WriteLog(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  Calls take() {
    std::ifstream in(path_);
    std::string line;
    Calls calls;
    std::size_t index = 0;
    while (std::getline(in, line)) {
      if (index++ < seen_) continue;
      ++calls.count;
      calls.bytes += std::stoul(line);
    }
    seen_ = index;
    return calls;
  }

 private:
  std::string path_;
  std::size_t seen_ = 0;
};

struct Frame {
  const char* what;
  Burst burst;
  Calls calls;
  double budget;  // bytes; 0: no byte limit
};

bool report(const Frame& f) {
  const bool one_call = f.calls.count == 1;
  const bool small = f.budget <= 0 || static_cast<double>(f.burst.bytes.size()) <= f.budget;
  std::printf("%-28s %4zu bytes in %zu write() call%s", f.what, f.burst.bytes.size(), f.calls.count,
              f.calls.count == 1 ? "" : "s");
  if (f.budget > 0) std::printf(" (target <= %.0f bytes)", f.budget);
  std::printf(" %s\n", one_call && small ? "met" : "NOT MET");
  return one_call && small;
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
  // A full first page of the address list: 21 entries.
  std::vector<std::string> names;
  {
    std::ofstream add(std::string(dir) + "/add.dta", std::ios::binary);
    for (int i = 1; i <= 21; ++i) {
      names.push_back("CUSTOMER NUMBER " + std::to_string(i) + " LTD");
      add << names.back() << "\r\n" << i << " HIGH STREET\r\nSPRINGFIELD\r\n\r\n\r\n";
    }
  }

  // The address list's first page: each entry's row from column 17, the
  // question on row 23 and the cursor at the answer on row 24.
  std::size_t list_text = 0, list_moves = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list_text += std::to_string(i + 1).size() + 8 + names[i].size();
    list_moves += cursor_move_bytes(17, static_cast<int>(i) + 1);
  }
  list_text +=
      std::strlen("Type P for previous page, M for More, Q to quit, or Number of Address.");
  list_moves += cursor_move_bytes(10, 23) + cursor_move_bytes(20, 24);

  // First run, every write() counted: the first frame, screen changes, echoes.
  WriteLog log(std::string(dir) + "/writes.log");
  Child child = start(dir, log.path());
  std::vector<Frame> frames;
  frames.push_back({"first menu frame", read_burst(child, "Enter your choice:"), log.take(), 360});
  send(child, "3");
  frames.push_back(
      {"menu to label entry", read_burst(child, "Number of Labels in File"), log.take(), 0});
  send(child, "x");
  frames.push_back({"echo of a typed character", read_burst(child, nullptr), log.take(), 4});
  send(child, "\033");
  frames.push_back(
      {"Esc back to the menu", read_burst(child, "Enter your choice:"), log.take(), 0});
  send(child, "2");
  frames.push_back({"menu to address list", read_burst(child, "Number of Address."), log.take(),
                    1.2 * static_cast<double>(list_text + list_moves)});
  send(child, "7");
  frames.push_back({"echo at the address list", read_burst(child, nullptr), log.take(), 4});
  send(child, "\b");
  frames.push_back({"Backspace at the list", read_burst(child, nullptr), log.take(), 0});
  send(child, "q\r");
  frames.push_back(
      {"address list to menu", read_burst(child, "Enter your choice:"), log.take(), 0});
  const int status = quit(child);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);

  // Time to the complete first frame: the last byte before the output goes quiet.
  std::vector<double> times;
  bool all_framed = frames[0].burst.bytes.find("Enter your choice:") != std::string::npos;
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

  // The same start in a folder where saves ran: their lock files are there.
  // Taken in turns with the folder without them, so that the machine's
  // load falls on both alike.
  const std::string locked = std::string(dir) + "/locked";
  std::filesystem::create_directory(locked);
  for (const char* name : {"tagsmt.cfg", "add.dta"}) {
    std::filesystem::copy_file(std::string(dir) + "/" + name, locked + "/" + name);
  }
  for (const char* name : {".add.dta.lock", ".header.dta.lock"}) {
    std::ofstream(locked + "/" + name);
  }
  std::vector<double> plain_times, locked_times;
  auto first_frame_ms = [](const char* folder) {
    Child timed = start(folder);
    const Burst frame = read_burst(timed, "Enter your choice:");
    quit(timed);
    return std::chrono::duration<double, std::milli>(frame.last_byte - timed.started).count();
  };
  for (int run = 0; run < 41; ++run) {
    plain_times.push_back(first_frame_ms(dir));
    locked_times.push_back(first_frame_ms(locked.c_str()));
  }
  std::sort(plain_times.begin(), plain_times.end());
  std::sort(locked_times.begin(), locked_times.end());
  const double plain_median = plain_times[20];
  const double locked_median = locked_times[20];

  std::filesystem::remove_all(dir);

  bool ok = true;
  for (const Frame& f : frames) ok = report(f) && ok;
  std::printf("  (address list target: 1.2 x (%zu text + %zu cursor moves))\n", list_text,
              list_moves);
  const bool time_ok = median < 5.0;
  std::printf(
      "time to first frame:         median %.2f ms of 20 (min %.2f, max %.2f; target < 5 ms) %s\n",
      median, times.front(), times.back(), time_ok ? "met" : "NOT MET");
  const bool locks_ok = locked_median <= 1.10 * plain_median;
  std::printf(
      "first frame with lock files:  median %.2f ms of 41 against %.2f ms without, %.2f x "
      "(target <= 1.10 x) %s\n",
      locked_median, plain_median, locked_median / plain_median, locks_ok ? "met" : "NOT MET");
  std::printf("peak memory:                  %ld KiB (ru_maxrss of the program)\n",
              usage.ru_maxrss);
  std::printf("exit status after Quit:       %d\n", status);
  if (!all_framed) std::printf("the menu never appeared completely\n");
  return ok && time_ok && locks_ok && all_framed && status == 0 ? 0 : 1;
}
