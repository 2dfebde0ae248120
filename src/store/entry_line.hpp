#pragma once

namespace tagsmith {

// Reads one typed line (at most 39 characters, control characters refused)
// at the cursor and stores it with its newline into a field.
void read_entry_line(char* line);

}  // namespace tagsmith
