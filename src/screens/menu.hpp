#pragma once
#include <cstdint>

#include "store/form.hpp"

namespace tagsmith {

// Draws the main menu and returns the chosen command letter.
int menu();

// One pass of the main loop: menu, then the command. Returns 'Y' only after
// a confirmed Quit.
int sele(form* employee, form* header, std::int16_t* total);

}  // namespace tagsmith
