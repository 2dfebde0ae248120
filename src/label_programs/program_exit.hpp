#pragma once

namespace tagsmith {

// Ends the program from deep inside a screen, with its exit status. When
// `keep_screen_text` is set, the screen's text stays readable in the
// user's terminal after the program has gone.
struct ProgramExit {
  int status;
  bool keep_screen_text;
};

}  // namespace tagsmith
