#pragma once
#include <cstdint>

#include "store/form.hpp"

namespace tagsmith {

// Fills `header` from header.dta (binary: only LF ends a line). Fields that
// no line fills hold the empty line; lines after the fifth are not used.
void loadhead(form* header);

// Fills the address table from add.dta (text: CR dropped, Ctrl-Z ends the
// data) and returns the index of the last record in use, at most 39.
int loademp(form* employee);

// True when the last add.dta loaded held more records than the table takes.
bool address_file_was_cut();

// Replaces add.dta with records 0 to count2, each stored newline as CR LF.
// A failed save is told on a message screen; returns whether it saved.
bool writelbl(const form* employee, int count2);

// Replaces header.dta with the five header lines, LF-terminated.
bool writehead(const form* header);

// File names, in the current directory.
inline constexpr const char* kAddressFile = "add.dta";
inline constexpr const char* kHeaderFile = "header.dta";

}  // namespace tagsmith
