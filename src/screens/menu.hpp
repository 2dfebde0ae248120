#pragma once
#include <cstdint>

#include "store/address_record.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

// Draws the main menu and returns the chosen command letter.
int menu();

// One pass of the main loop: menu, then the command. Returns 'Y' only after
// a confirmed Quit.
int menu_choice(AddressBook& book, AddressRecord* header);

}  // namespace tagsmith
