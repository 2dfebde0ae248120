#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/form.hpp"

namespace tagsmith {

// The store reads and writes; it shows nothing. What happened comes back,
// and the screens decide what to tell the user.

// What a load of add.dta found.
struct AddressLoad {
  int total = 0;           // index of the last record in use, at most 39
  bool cut = false;        // the file holds more records than the table takes
  bool dropped = false;    // bytes the table cannot carry (NULs, lone CRs, data after a Ctrl-Z)
  std::uint64_t hash = 0;  // of the records read; 0 for a file without a line
};

// What a save of add.dta did.
struct AddressSave {
  bool saved = false;                 // add.dta now holds the table
  std::string reason;                 // why not ("write: No space left on device")
  int total = 0;                      // index of the last record in use afterwards
  bool taken_in = false;              // records another program saved meanwhile came first
  bool backed_up = false;             // the old file, holding what the table cannot, is add.dta.bak
  std::vector<std::string> left_out;  // first lines of our records that did not fit
  bool changed_meanwhile = false;     // add.dta no longer held what was loaded: nothing written
};

// What a look at add.dta between two screens did.
struct AddressReload {
  bool changed = false;  // another program changed the file; the table is the file's now
  int total = 0;
  std::vector<std::string> left_out;  // unsaved records of ours that no longer fit
};

struct HeaderSave {
  bool saved = false;
  std::string reason;
};

// Work that a failed save left only in memory.
struct Unsaved {
  std::string file;
  std::string reason;
  int records = 0;  // completed address records not on disk (0 for the header)
};

// Fills `header` from header.dta (binary: only LF ends a line). Fields that
// no line fills hold the empty line; lines after the fifth are not used.
void loadhead(form* header);

// Fills the address table from add.dta (text: CR dropped, Ctrl-Z ends the
// data) and returns the index of the last record in use, at most 39.
int loademp(form* employee);
AddressLoad load_addresses(form* employee);

// Every record of add.dta, however many it holds (the table takes 40),
// read as the load reads them and handed to `each` in turn until it
// returns false. Returns the records handed over.
std::size_t each_address(const std::function<bool(const form&)>& each);

// Saves records 0 to count2, each stored newline as CR LF, under the file's
// lock. When another program changed add.dta since this one last read or
// wrote it, our records that are not on disk yet go after the file's
// records, and the table becomes what was written. A file longer than the
// table is never written shorter; one holding bytes the table cannot carry
// is first kept as add.dta.bak.
AddressSave writelbl(form* employee, int count2);

// Makes records 0 to count2 (none for -1) the whole of add.dta, provided
// it still holds what `loaded` found; checked under the same lock as the
// write, so no other program's save can land in between. A file longer
// than the table is not replaced; one holding bytes the table cannot carry
// is first kept as add.dta.bak.
AddressSave replace_addresses_if_unchanged(const form* employee, int count2,
                                           const AddressLoad& loaded);

// When another program changed add.dta, the table becomes the file's
// records followed by ours that are not saved yet.
AddressReload reload_addresses(form* employee, int total);

// Replaces header.dta with the five header lines, LF-terminated.
HeaderSave writehead(const form* header);

// Saves that failed and were not followed by one that succeeded.
std::vector<Unsaved> unsaved_work();

// File names, in the current directory.
inline constexpr const char* kAddressFile = "add.dta";
inline constexpr const char* kAddressBackup = "add.dta.bak";
inline constexpr const char* kHeaderFile = "header.dta";

}  // namespace tagsmith
