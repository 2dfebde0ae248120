#pragma once
// add.dta and header.dta as the companion sees them, loaded and saved
// through the store.
#include <array>
#include <optional>
#include <string>

#include "store/form.hpp"
#include "tagsmith/book/entries.hpp"

namespace tagsmith::book {

struct AddressFile {
  Entries entries;   // the records in use; none when add.dta holds no line
  bool cut = false;  // add.dta holds more records than the table takes
};

AddressFile load_addresses();
form load_header();

// Replace the files; the reason when a save failed.
std::optional<std::string> save_addresses(const Entries& entries);
std::optional<std::string> save_header(const form& header);

}  // namespace tagsmith::book
