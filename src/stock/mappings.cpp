/*
 * Fetches one named table of column templates from the TOML stock file and copies it into a
 * Mapping. Each failure returns a message in the variant's string alternative, so the caller gets
 * a complete mapping or a reason. Lines the table does not name stay empty strings.
 */
#include "stock/mappings.hpp"

#include <toml++/toml.h>

#include <filesystem>

#include "stock/stock_file.hpp"

namespace tagsmith::stock {

std::variant<Mapping, std::string> load_mapping(const std::string& path, const std::string& name) {
  if (path.empty()) return std::string("there is no stock file to hold --map " + name);
  std::error_code missing;
  // When the test itself fails, as for a directory that cannot be searched, the path goes on to
  // the parser, which reports the failure.
  if (!std::filesystem::exists(path, missing) && !missing) {
    return "no stock file has a mapping " + name + " (" + path +
           " does not exist; --stock-file names another)";
  }
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& error) {
    return path + ":" + std::to_string(error.source().begin.line) + ": " +
           std::string(error.description());
  }
  const toml::table* maps = root[kMappingsTable].as_table();
  const toml::table* map = maps != nullptr ? (*maps)[name].as_table() : nullptr;
  if (map == nullptr) {
    return path + " has no mapping [" + std::string(kMappingsTable) + "." + name +
           "] (its keys line1 to line8 give the lines' templates, barcode the barcode's)";
  }
  Mapping mapping;
  for (const auto& [key, node] : *map) {
    const std::string k(key.str());
    // "line3" gives '3' - '0' = 3, while "line10" is too long and gives 0; both 0 and 9 are
    // refused below.
    const int n = k.size() == 5 && k.rfind("line", 0) == 0 ? k[4] - '0' : 0;
    std::string at = path;
    at += ":" + std::to_string(node.source().begin.line) + ": [";
    at += kMappingsTable;
    at += "." + name;
    at += "], key " + k + ": ";
    if ((n < 1 || n > static_cast<int>(mapping.lines.size())) && k != "barcode") {
      return at + "unknown key (line1 to line8 are the lines, barcode the barcode)";
    }
    const auto* text = node.as_string();
    if (text == nullptr) return at + "must be a template in quotes, as \"{City}\"";
    if (k == "barcode") {
      mapping.barcode = text->get();
    } else {
      mapping.lines[static_cast<std::size_t>(n) - 1] = text->get();
    }
  }
  return mapping;
}

}  // namespace tagsmith::stock
