#pragma once
#include <cstdint>

#include "store/datafiles.hpp"
#include "store/form.hpp"

namespace tagsmith {

// Draws the main menu and returns the chosen command letter.
int menu();

// One pass of the main loop: menu, then the command. Returns 'Y' only after
// a confirmed Quit.
int sele(AddressBook& book, form* header);

}  // namespace tagsmith
