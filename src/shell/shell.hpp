#pragma once

namespace tagsmith {

// The first character of tagsmt.cfg (-1 when it has none). Without the
// file it tells the user to run config and ends the program (ProgramExit).
int ldcfg();

// The program: start-up, the main loop until Quit, the final clear.
// Returns the exit status.
int main();

}  // namespace tagsmith
