#include "label_programs/run_program.hpp"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/conio.hpp"
#include "console/keys.hpp"
#include "console/signals.hpp"
#include "console/terminal.hpp"
#include "label_programs/program_exit.hpp"
#include "label_programs/setup_program.hpp"
#include "label_programs/shell.hpp"
#include "platform/platform.hpp"
#include "print/cups/open_printer.hpp"
#include "print/print_settings.hpp"
#include "screens/password_screen.hpp"
#include "store/datafiles.hpp"
#include "text/plural.hpp"

namespace tagsmith {
namespace {

// A save that failed and was not made good later is said once more where
// it stays readable, after the terminal is given back, and the exit
// status is 3 (it outranks 0 and 1: something the user typed is gone).
int report_unsaved(const char* name, int status, const std::vector<Unsaved>& work) {
  for (const Unsaved& lost : work) {
    if (lost.records > 0) {
      const std::string count = text::count_of(static_cast<std::size_t>(lost.records),
                                               "completed record", "completed records");
      std::fprintf(stderr, "%s: %s was not saved (%s): %s lost\n", name, lost.file.c_str(),
                   lost.reason.c_str(), count.c_str());
    } else {
      std::fprintf(stderr, "%s: %s was not saved (%s): the new header is lost\n", name,
                   lost.file.c_str(), lost.reason.c_str());
    }
  }
  return work.empty() ? status : 3;
}

// An ending signal ends a wait on the printer as it ends the key wait.
StopSignal ending_signals() {
  StopSignal stop;
  stop.received = &conio::signals::termination;
  stop.end = [](int sig) {
    throw conio::InputEnded(sig == SIGHUP ? conio::EndReason::hangup
                                          : conio::EndReason::terminated);
  };
  stop.wake_fd = &conio::signals::wake_fd;
  stop.drain = &conio::signals::drain_wake;
  return stop;
}

}  // namespace

int run_program(const char* name, const GlyphSet& glyphs) {
  std::setlocale(LC_ALL, "");
  // Said once, before the screen: a setting we cannot take is not silently
  // another.
  const PrintSettingsRead settings = read_print_settings();
  for (const BadSetting& bad : settings.bad) {
    std::fprintf(stderr, "%s: %s; %s is used\n", name, bad_setting_text(bad).c_str(),
                 bad.used.c_str());
  }
  if (settings.bad_queues) {
    std::fprintf(stderr, "%s: %s; no printer's table of it is used\n", name,
                 settings.bad_queues->message().c_str());
  }
  // Descriptor 4 is looked at before anything else can be opened onto it.
  PrintSettings print = settings.settings;
  print.stop = ending_signals();
  const std::unique_ptr<PrinterStream> printer =
      open_printer_stream(print, &ask_password_while_sending);
  conio::signals::install();

  // The folder the program started in, and what it knows of its add.dta.
  AddressBook book;
  int status = 0;
  {
    std::string error;
    std::unique_ptr<conio::Terminal> terminal = conio::Terminal::open(error);
    if (!terminal) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return 2;
    }
    conio::Console console;
    console.keys = &terminal->keys();
    console.display = &terminal->display();
    const ScopedPlatform installed({&console, nullptr});

    bool hung_up = false;
    try {
      status = run_menu_program(book, LabelPrinter{*printer, glyphs}, setup_program_name());
    } catch (const ProgramExit& exit) {
      status = exit.status;
      if (exit.keep_screen_text) terminal->keep_text_on_exit(console.screen);
    } catch (const conio::InputEnded& ended) {
      status = 1;
      hung_up = ended.reason() == conio::EndReason::hangup;
    }
    // The last screen (the final clear) is shown, where a terminal without
    // an alternate screen keeps it; a hung-up terminal takes nothing.
    if (!hung_up) terminal->display().present(console.screen);
  }  // the terminal is given back here
  return report_unsaved(name, status, book.unsaved_work());
}

}  // namespace tagsmith
