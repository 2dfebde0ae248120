#pragma once
// What the programs take from outside, in one place: the files they keep
// in the current directory, the environment variables they read, the
// user's configuration folder, the figures a user may change, and the
// waits and bounds the programs keep to.
#include <chrono>
#include <cstddef>
#include <cstdint>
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

// The locks beside the data files. A lock file whose maker is not provably
// gone is taken for a crash's past kStaleLockSeconds by the filesystem's
// clock (a save takes milliseconds); its holder refreshes it every
// kRefreshSeconds; one that cannot be judged is broken once it has stayed
// unchanged kUnchangedLockSeconds; and no program waits longer than
// kLockWaitSeconds for a lock.
inline constexpr int kStaleLockSeconds = 30;
inline constexpr int kRefreshSeconds = 2;
inline constexpr int kUnchangedLockSeconds = 5;
inline constexpr int kLockWaitSeconds = 10;
// A lock file without its note: made by exclusive create and written at
// once, so only a crash leaves it so. Over a network share the note may
// show a while after the file, and times may come in whole seconds: a
// holder that is merely slow keeps its lock this long.
inline constexpr long long kUnwrittenLockSeconds = 5;
// A lock's time this far ahead of the filesystem's clock cannot be a holder's.
inline constexpr long long kFutureSlackSeconds = 2;

// Bounds on what one printer stream may draw. A page's columns and rows
// (print beyond is dropped and counted).
inline constexpr int kMaxColumns = 1360;  // 136 in
inline constexpr int kMaxRows = 1320;     // 220 in
// A stream's pages, and the character cells they hold in all (a label
// holds 848): past either the stream is refused.
inline constexpr std::size_t kMaxPages = 1000;
inline constexpr std::size_t kMaxCells = std::size_t{1} << 20;  // 1,048,576
// A picture's side in pixels (cairo's image surfaces stop at 32767).
inline constexpr int kMaxPixels = 32000;
// A PNG's pixels in all: drawn whole in memory at four bytes a pixel, 200 MB.
inline constexpr double kMaxPicturePixels = 50'000'000;

// Bounds no real stock file comes near: its size (its printer tables are
// read from it too), the labels across or down a sheet, and the labels on
// one sheet; past them it is refused.
inline constexpr std::size_t kLargestStockFile = std::size_t{1} << 20;  // 1 MiB
inline constexpr int kMostAcrossOrDown = 100;
inline constexpr int kMostLabels = 1000;

// The largest template catalogue file read (the whole database is under a
// megabyte), and file a save copies whole (larger than any file of the
// tables, with room for a backup of a long one).
inline constexpr std::uintmax_t kLargestTemplateFile = std::uintmax_t{16} << 20;
inline constexpr std::size_t kLargestCopy = std::size_t{16} << 20;

// The longest CSV row taken, in bytes: far past any address, and a bound
// on the memory a row can take.
inline constexpr std::size_t kMaxRowBytes = std::size_t{1024} * 1024;
// The largest address book export: 40 records take 8 KB.
inline constexpr std::size_t kLargestExport = std::size_t{128} * 1024 * 1024;

// The user's configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config; empty when neither can be had.
std::string user_config_dir();

}  // namespace tagsmith::settings
