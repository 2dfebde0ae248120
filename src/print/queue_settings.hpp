#pragma once
// What the user says of each printer, kept in the stock file beside the
// stock: a [printer.NAME] table for the queue NAME, with the language it
// speaks, its resolution and the label it holds.
//
//   [printer.zebra]
//   language = "zpl"     # zpl, epl, tspl, escp or pdf
//   dpi = 203            # 203, 300 or 600
//   label = "4x6in"      # optional: the label loaded, as "WxH" in in or mm
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_format.hpp"

namespace tagsmith {

// The stock file's table that holds the printers.
inline constexpr std::string_view kPrinterTable = "printer";

struct QueueSetting {
  std::string queue;
  PrintFormat format = PrintFormat::automatic;  // escp is raw
  int dpi = 0;                                  // 0: not said
  double label_width = 0;                       // points; 0: not said
  double label_height = 0;
  std::string label_text;  // as written: "4x6in"
};

// A fault in a printer table.
struct QueueFault {
  std::string file;
  int line = 0;
  std::string queue;  // empty when the fault is not in one printer's table
  std::string key;
  std::string what;
  // "FILE:LINE: [printer.NAME], key KEY: what"
  std::string message() const;
};

struct QueueSettings {
  std::vector<QueueSetting> queues;
  std::optional<QueueFault> error;  // the first fault: then no queue is used
  const QueueSetting* find(std::string_view queue) const;
};

// The printer tables of a stock file's text; a file without any has none.
QueueSettings parse_queue_settings(std::string_view text, const std::string& file);
// Of the file at path; a file that is missing, or not a regular file
// within the stock file's bounds, has none (the companion's stock reading
// tells those).
QueueSettings load_queue_settings(const std::string& path);

// $XDG_CONFIG_HOME/tagsmith/stock.toml, or ~/.config/tagsmith/stock.toml;
// empty when neither can be told.
std::string user_stock_file();

}  // namespace tagsmith
