#pragma once

namespace tagsmith {

// Reads one typed line (at most 39 characters, control characters refused)
// at the cursor and stores it with its newline into a field. False, and the
// field untouched, when the user gave up the screen with Esc.
bool read_entry_line(char* line);

}  // namespace tagsmith
