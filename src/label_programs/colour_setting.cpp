/*
 * Fetches the colour setting as the first byte of the config file; without that file it shows how
 * to run the setup program, waits for a key and ends the program by throwing ProgramExit.
 */
#include "console/conio.hpp"
#include "label_programs/program_exit.hpp"
#include "label_programs/shell.hpp"
#include "platform/settings.hpp"
#include "store/line_reader.hpp"

namespace tagsmith {

int read_colour_setting(const std::string& setup_program) {
  LineReader cfg(settings::kConfigFile, LineReader::Mode::text);
  if (!cfg.opened()) {
    conio::clrscr();
    conio::put_formatted("\n\nConfig needs to be run to configure the Program for your system.");
    conio::put_formatted("\nType \"%s\" at the prompt followed by the enter key.",
                         setup_program.c_str());
    conio::put_formatted("\nPress any key to continue");
    int status = 0;
    try {
      conio::getch();
    } catch (const conio::InputEnded&) {
      status = 1;
    }
    // The instructions stay readable after the exit; the status is 1 only if input ended before a
    // key came.
    throw ProgramExit{status, true};
  }
  return cfg.next_byte();
}

}  // namespace tagsmith
