#include "console/terminfo.hpp"

#include <cstdint>

// Last: term.h defines macros named after every capability.
#include <curses.h>
#include <term.h>

namespace conio::terminfo {
namespace {

// Padding ($<5>, $<2*/>) is for real serial lines at a set speed; the
// terminals of today take the bytes without it.
std::string without_padding(const char* value) {
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

const char* lookup(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return nullptr;
  return value;
}

}  // namespace

bool load(const char* term, int fd, std::string& error) {
  int status = 0;
  if (setupterm(term, fd, &status) != OK || status != 1) {
    error = "unknown terminal type";
    return false;
  }
  return true;
}

void unload() {
  if (cur_term != nullptr) del_curterm(set_curterm(nullptr));
}

std::string text(const char* name) {
  const char* value = lookup(name);
  return value == nullptr ? std::string() : without_padding(value);
}

std::string param(const char* name, int first, int second) {
  const char* value = lookup(name);
  if (value == nullptr) return {};
  const char* done = tiparm(value, first, second);
  return done == nullptr ? std::string() : without_padding(done);
}

int number(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace conio::terminfo
