#include "e2e/harness/terminal_keys.hpp"

#include <cstdint>
#include <stdexcept>

// Last: term.h defines macros named after every capability.
#include <curses.h>
#include <term.h>

namespace testing_support {
namespace {

// Loads `term` as the current terminal and unloads it again when done, so
// nothing of it stays behind in the test process.
class TerminfoEntry {
 public:
  explicit TerminfoEntry(const std::string& term) : previous_(cur_term) {
    int status = 0;
    // The description only: descriptor -1 keeps setupterm away from any tty.
    loaded_ = setupterm(term.c_str(), -1, &status) == OK && status == 1;
  }
  ~TerminfoEntry() {
    if (cur_term != previous_) del_curterm(set_curterm(previous_));
  }
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;
  bool loaded() const { return loaded_; }

 private:
  TERMINAL* previous_;
  bool loaded_ = false;
};

}  // namespace

bool terminfo_knows(const std::string& term) { return TerminfoEntry(term).loaded(); }

std::string terminfo_string(const std::string& term, const std::string& name) {
  TerminfoEntry entry(term);
  if (!entry.loaded()) throw std::runtime_error("terminfo has no entry for " + term);
  const char* value = tigetstr(name.c_str());
  // (char*)-1: not a string capability at all; a misspelt name is a test bug.
  if (reinterpret_cast<std::intptr_t>(value) == -1) {
    throw std::runtime_error(name + " is not a terminfo string capability");
  }
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace testing_support
