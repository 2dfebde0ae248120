#pragma once
namespace tagsmith {

// Sets up the terminal, the printer stream and the signals, runs the
// program and gives everything back. Returns the exit status.
int run_program(const char* name);

}  // namespace tagsmith
