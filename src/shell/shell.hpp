#pragma once
#include <cstdint>

#include "store/form.hpp"

namespace tagsmith {

// The first character of tagsmt.cfg (-1 when it has none). Without the
// file it tells the user to run config and ends the program (ProgramExit).
int ldcfg();

// Draws the main menu and returns the chosen command letter.
int menu();

// One pass of the main loop: menu, then the command. Returns 'Y' only after
// a confirmed Quit.
int sele(form* employee, form* header, std::int16_t* total);

// The program: start-up, the main loop until Quit, the final clear.
// Returns the exit status.
int main();

}  // namespace tagsmith
