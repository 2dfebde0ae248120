#pragma once
// The terminfo entry of the terminal, behind plain functions: <term.h>
// defines every capability name as a macro, so it stays in one file.
#include <string>

namespace conio::terminfo {

// Loads the entry for `term` (null: $TERM) for descriptor `fd` (-1: the
// description only). False, with the reason in `error`, when there is none.
bool load(const char* term, int fd, std::string& error);
// Frees what load() took.
void unload();

// A string capability with its padding left out; empty when missing.
std::string text(const char* name);
// A parameterised string capability; empty when missing.
std::string param(const char* name, int first, int second = 0);
int number(const char* name);  // -1 when missing
bool flag(const char* name);

}  // namespace conio::terminfo
