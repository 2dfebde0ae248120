/*
 * Adds the CSV options to a command and later turns what was typed into the settings an import
 * reads. The first step only binds strings and flags; their meaning is checked in the second,
 * which must run after parsing and throws Misuse for a name it cannot take, with the nearest
 * accepted one where there is one. Line templates come from a stock file mapping first and from
 * the command line after it.
 */
#include "companion/csv_options.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <variant>
#include <vector>

#include "companion/commands.hpp"
#include "companion/usage.hpp"
#include "stock/mappings.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith::cli {
namespace {

// [[noreturn]] is what lets delimiter_named() end in this call with no value returned.
[[noreturn]] void refuse(const std::string& why) { throw Misuse(why); }

// "; did you mean X?" when `typed` is a slip away from one of `names`.
std::string nearest_of(const std::string& typed, const std::vector<std::string>& names) {
  const std::string near = nearest_name(typed, names);
  return near.empty() ? "" : "; did you mean " + near + "?";
}

char delimiter_named(const std::string& name) {
  // 0 stands for not given and leaves the delimiter to be found from the header row.
  if (name.empty()) return 0;
  if (name == "," || name == "comma") return ',';
  if (name == ";" || name == "semicolon") return ';';
  // Takes the tab character itself as well as a backslash and a t, which is what a shell hands
  // over for "\t" in quotes.
  if (name == "\t" || name == "tab" || name == "TAB" || name == "\\t") return '\t';
  refuse("--delimiter takes comma, semicolon or tab (or , ;), not " + name +
         nearest_of(name, {"comma", "semicolon", "tab"}));
}

}  // namespace

std::shared_ptr<CsvOptions> add_csv_options(CLI::App* command, bool with_stock_file,
                                            bool with_escapes) {
  // The caller must keep this pointer until parsing is over: the parser holds references into the
  // object and writes through them after this function has returned.
  auto options = std::make_shared<CsvOptions>();
  command->add_option("--encoding", options->encoding,
                      "The CSV file's encoding when it is not UTF-8: cp1252 or latin1");
  command->add_option("--delimiter", options->delimiter,
                      "comma, semicolon or tab (found from the header row without it)");
  for (std::size_t k = 0; k < options->lines.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    command->add_option("--line" + n, options->lines[k],
                        "Template of line " + n + ": {Column name} for a column's text");
  }
  command->add_option("--map", options->map,
                      "The line templates kept as [map.NAME] in the stock file");
  command->add_flag("--transliterate", options->transliterate,
                    "Plain letters for characters code page 437 lacks (Ø as O), each listed");
  if (with_stock_file) {
    command->add_option("--stock-file", options->stock_file,
                        "The file --map looks in instead of ~/.config/tagsmith/stock.toml");
  }
  if (with_escapes) {
    command->add_flag("--escape-formulas", options->escaped_formulas,
                      "The file was written by export --escape-formulas: a ' before a cell goes");
  }
  return options;
}

book::CsvInput csv_input(const CsvOptions& options, const std::string& stock_file) {
  book::CsvInput input;
  if (!options.encoding.empty()) {
    const auto encoding = book::encoding_named(options.encoding);
    if (!encoding) {
      refuse("--encoding takes cp1252 or latin1 (or utf-8), not " + options.encoding +
             nearest_of(options.encoding, {"cp1252", "latin1", "utf-8"}));
    }
    input.encoding = *encoding;
  }
  input.settings.delimiter = delimiter_named(options.delimiter);
  input.settings.escaped_formulas = options.escaped_formulas;
  input.settings.transliterate = options.transliterate;
  if (!options.map.empty()) {
    // The command's own --stock-file wins, then the file the caller passes, then the default one;
    // without --map none of them is read.
    const std::string file = !options.stock_file.empty() ? options.stock_file
                             : !stock_file.empty()       ? stock_file
                                                         : stock::default_stock_file();
    auto loaded = stock::load_mapping(file, options.map);
    if (auto* why = std::get_if<std::string>(&loaded)) refuse(*why);
    const auto& mapping = std::get<stock::Mapping>(loaded);
    input.settings.templates = mapping.lines;
    input.mapped_barcode = mapping.barcode;
  }
  // A line given on the command line wins over the mapping's.
  for (std::size_t k = 0; k < options.lines.size(); ++k) {
    if (!options.lines[k].empty()) input.settings.templates[k] = options.lines[k];
  }
  // Tested after the merge, so a mapping without lines passes when a --line option supplies one.
  if (!options.map.empty() && !input.settings.mapped()) {
    refuse("the mapping " + options.map + " gives no line");
  }
  return input;
}

}  // namespace tagsmith::cli
