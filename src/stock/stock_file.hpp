#pragma once
// User stock definitions: a TOML file of tables, one per stock.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.hpp"
#include "stock/stock.hpp"

namespace tagsmith::stock {

// The table of the file that holds named column mappings ([map.NAME]).
inline constexpr std::string_view kMappingsTable = "map";
// And the one that holds label designs ([design.NAME]).
inline constexpr std::string_view kDesignsTable = "design";

struct StockError {
  std::string file;
  std::string stock;  // empty when the fault is not in one stock
  std::string key;
  std::string what;
  int line = 0;  // 0 when unknown
  // One line for standard error.
  std::string message() const;
};

// An entry of only offset and padding: the built-in or catalogue stock of
// that name, moved for this printer.
struct StockAdjustment {
  std::string name;
  std::optional<Size> offset;
  std::optional<double> padding;
  std::string file;
  int line = 0;  // the table's
  int offset_line = 0;
  int padding_line = 0;
};

// All the stock of a file, or the first fault in it: never part of a file.
struct StockFile {
  std::vector<Stock> stock;  // in file order
  std::vector<StockAdjustment> adjustments;
  std::optional<StockError> error;
};

StockFile parse_stock_file(std::string_view text, const std::string& file);

// Bounds no real stock comes near; past them a stock file is refused.
using settings::kLargestStockFile;
inline constexpr double kLongestLength = 1200 * kPointsPerMm;  // a side of A0 is 1189 mm
inline constexpr double kShortestLabel = 1 * kPointsPerMm;
using settings::kMostAcrossOrDown;
using settings::kMostLabels;

// A missing file is no stock unless it must exist (named on the command
// line). Only a regular file of at most kLargestStockFile bytes is read: a
// FIFO, device or directory is refused before reading a byte.
StockFile load_stock_file(const std::string& path, bool must_exist);

// Text as it may reach a terminal: control characters (C0, DEL, C1) as
// \xNN or \uNNNN, format characters (U+202E and the like) as <U+XXXX>,
// everything else as it is.
std::string printable(std::string_view text);

// Where the user's stock file lives: $XDG_CONFIG_HOME/tagsmith/stock.toml,
// or ~/.config/tagsmith/stock.toml. Empty when neither can be told.
std::string default_stock_file();

// The key at fault and why, if the stock's geometry cannot be printed:
// zero sizes, labels off the page or on top of each other, or figures past
// the bounds above.
struct GeometryFault {
  std::string key;
  std::string what;
};
std::optional<GeometryFault> check_geometry(const Stock& stock);

}  // namespace tagsmith::stock
