#include "shell/platform.hpp"

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "console/conio.hpp"
#include "console/signals.hpp"
#include "console/terminal.hpp"
#include "platform/platform.hpp"
#include "print/fd_printer.hpp"
#include "shell/program_exit.hpp"
#include "shell/shell.hpp"

namespace tagsmith {

int run_program(const char* name) {
  std::setlocale(LC_ALL, "");
  // Descriptor 4 is looked at before anything else can be opened onto it.
  const std::unique_ptr<PrinterStream> printer = open_printer_stream();
  conio::signals::install();

  std::string error;
  std::unique_ptr<conio::Terminal> terminal = conio::Terminal::open(error);
  if (!terminal) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  conio::Console console;
  console.keys = terminal.get();
  const ScopedPlatform installed({&console, printer.get(), nullptr});

  int status = 0;
  bool hung_up = false;
  try {
    status = main();
  } catch (const ProgramExit& exit) {
    status = exit.status;
    if (exit.keep_screen_text) terminal->keep_text_on_exit(console.screen);
  } catch (const conio::InputEnded& ended) {
    status = 1;
    hung_up = ended.reason() == conio::EndReason::hangup;
  }
  // The last screen (the final clear) is shown, where a terminal without
  // an alternate screen keeps it; a hung-up terminal takes nothing.
  if (!hung_up) terminal->show(console.screen);
  return status;
}

}  // namespace tagsmith
