#pragma once
#include <string>

#include "screens/label_printer.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

// The first character of tagsmt.cfg (-1 when it has none). Without the
// file it tells the user to run `setup_program` (config, or tagsmith-config
// where installed) and ends the program (ProgramExit).
int read_colour_setting(const std::string& setup_program);

// The program on the address book of its folder: start-up, the main loop
// until Quit, the final clear; labels go to `printer`; the setup program is
// named `setup_program`. Returns the exit status.
int run_menu_program(AddressBook& book, const LabelPrinter& printer,
                     const std::string& setup_program = "config");

}  // namespace tagsmith
