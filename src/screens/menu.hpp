#pragma once
#include <cstdint>

#include "screens/label_printer.hpp"
#include "store/address_record.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

// Draws the main menu and returns the chosen command letter.
int menu();

// One pass of the main loop: menu, then the command. Returns 'Y' only after
// a confirmed Quit. Labels go to `printer`.
int menu_choice(AddressBook& book, AddressRecord* header, const LabelPrinter& printer);

}  // namespace tagsmith
