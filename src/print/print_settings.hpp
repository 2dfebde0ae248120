#pragma once
// The print settings of the environment, read once when a program starts:
// TAGSMITH_PRINTER_TIMEOUT and TAGSMITH_PRINT_FORMAT, the printer named
// (LPDEST, then PRINTER, as the print service's own commands read them),
// and each printer's own settings from the stock file.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "print/print_format.hpp"
#include "print/printer_timeout.hpp"
#include "print/queue_settings.hpp"
#include "print/stop_signal.hpp"

namespace tagsmith {

struct PrintSettings {
  std::chrono::milliseconds timeout = kDefaultPrinterTimeout;
  PrintFormat format = PrintFormat::automatic;
  // Set by the program that owns the terminal: what ends a wait early.
  StopSignal stop;
  std::string printer;  // the queue named; empty for the service's default
  QueueSettings queues;
};

// LPDEST, else PRINTER, else empty (the default queue).
std::string named_printer();

// A setting that holds a value we do not take.
struct BadSetting {
  std::string name;    // TAGSMITH_PRINTER_TIMEOUT
  std::string given;   // the value as it was given
  std::string wanted;  // "a number of seconds from 0.1 to 86400"
  std::string used;    // what the label programs use instead: "30 s"
};

struct PrintSettingsRead {
  PrintSettings settings;  // a bad setting's default in its place
  std::vector<BadSetting> bad;
  std::optional<QueueFault> bad_queues;  // the printers' table, not used
};

// Unset or empty is the default, said nowhere.
PrintSettingsRead read_print_settings();

// 'TAGSMITH_PRINTER_TIMEOUT is "90s", not a number of seconds from 0.1 to
// 86400' with the value's control bytes and quotes written as escapes.
std::string bad_setting_text(const BadSetting& bad);

}  // namespace tagsmith
