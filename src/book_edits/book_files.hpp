#pragma once
// add.dta and header.dta as the companion sees them, loaded and saved
// through the store's locked saves.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "book_edits/entries.hpp"
#include "result/result.hpp"
#include "store/address_record.hpp"
#include "store/datafiles.hpp"

namespace tagsmith::book {

struct AddressFile {
  AddressBook book;                // the table as loaded, and what the store knows of the file
  int last_index = 0;              // of the last record in use
  Entries entries;                 // the records in use; none when add.dta holds no line
  bool cut = false;                // add.dta holds more records than the table takes
  AddressLoad loaded;              // what add.dta held: a rewrite goes ahead only if it still does
  std::vector<std::string> notes;  // found beside it, to be told
};

// A data file that is not a regular file (a FIFO, a directory) is not
// read: Unreadable says so, as a save would.
class Unreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

AddressFile load_addresses();
AddressRecord load_header();
AddressRecord load_header(std::vector<std::string>& notes);
// The warning every command gives where header.dta is missing (its labels
// still print, with an empty FROM block); nullopt when the file is there.
std::optional<std::string> missing_header();

struct SaveOutcome {
  std::optional<Error> error;      // what was not saved, and why
  std::vector<std::string> notes;  // what else happened, to be told
  std::size_t count = 0;           // entries in add.dta afterwards
  bool changed_meanwhile = false;  // add.dta was not what was loaded: nothing written
};

// Puts `records` after the records in use. Records another program saved
// since the load stay, and ours follow them.
SaveOutcome append_addresses(AddressFile& file, const Entries& records);

// Makes `entries` the whole table, provided add.dta still holds what was
// loaded; a change by another program meanwhile refuses the save and
// nothing is written.
SaveOutcome replace_addresses(AddressFile& file, const Entries& entries);

Result<> save_header(const AddressRecord& header);

// Refuses `path` when it is add.dta or header.dta of the current directory
// under any name, or a file of that name in any folder (also through a link
// of that name, or a second name of one): an export or a picture written
// there would overwrite an address book.
Result<> check_not_data_file(const std::string& path);

}  // namespace tagsmith::book
