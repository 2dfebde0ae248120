#pragma once
#include "store/form.hpp"

namespace tagsmith {

// The header screen: five new FROM lines, then header.dta is saved.
void chngheader(form* header);

// The label entry screen: appends records after `total` until the user
// declines another or the table is full, saves add.dta and returns the new
// index of the last record in use.
int addlbl(form* employee, int total);

}  // namespace tagsmith
