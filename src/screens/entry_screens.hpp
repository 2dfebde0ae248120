#pragma once
#include "store/datafiles.hpp"
#include "store/form.hpp"

namespace tagsmith {

// The header screen: five new FROM lines, then header.dta is saved.
void chngheader(AddressBook& book, form* header);

// The label entry screen: appends records after the book's last until the
// user declines another or the table is full, saves add.dta and returns the
// new index of the last record in use (the book's last()).
int addlbl(AddressBook& book);

}  // namespace tagsmith
