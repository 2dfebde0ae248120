#pragma once
#include "store/address_record.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

// The header screen: five new FROM lines, then header.dta is saved.
void change_header(AddressBook& book, AddressRecord* header);

// The label entry screen: appends records after the book's last until the
// user declines another or the table is full, saves add.dta and returns the
// new index of the last record in use (the book's last()).
int add_addresses(AddressBook& book);

}  // namespace tagsmith
