#pragma once
// What the programs take from outside, in one place: the files they keep
// in the current directory, the environment variables they read, the
// user's configuration folder, and the figures a user may change.
#include <chrono>
#include <string>

namespace tagsmith::settings {

// The folder's files.
inline constexpr const char* kAddressFile = "add.dta";
inline constexpr const char* kHeaderFile = "header.dta";
inline constexpr const char* kConfigFile = "tagsmt.cfg";  // written by config

// Environment variables, each read once where the program starts its work.
inline constexpr const char* kPrinterTimeoutVariable = "TAGSMITH_PRINTER_TIMEOUT";
inline constexpr const char* kPrintFormatVariable = "TAGSMITH_PRINT_FORMAT";
inline constexpr const char* kTemplatesVariable = "TAGSMITH_TEMPLATES";  // folders split by ':'
inline constexpr const char* kConfigHomeVariable = "XDG_CONFIG_HOME";
inline constexpr const char* kHomeVariable = "HOME";
inline constexpr const char* kTerminalVariable = "TERM";

// How long a printer may take no data, and the print service may take
// over one label, before the user is told; and what the setting may hold.
inline constexpr std::chrono::seconds kDefaultPrinterTimeout{30};
inline constexpr const char* kTimeoutRange = "from 0.1 to 86400";

// The user's configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config; empty when neither can be had.
std::string user_config_dir();

}  // namespace tagsmith::settings
