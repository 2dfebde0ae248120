#pragma once
#include "screens/label_printer.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

// The first character of tagsmt.cfg (-1 when it has none). Without the
// file it tells the user to run config and ends the program (ProgramExit).
int read_colour_setting();

// The program on the address book of its folder: start-up, the main loop
// until Quit, the final clear; labels go to `printer`. Returns the exit
// status.
int run_menu_program(AddressBook& book, const LabelPrinter& printer);

}  // namespace tagsmith
