/*
 * Shapes the help text and misuse messages of a CLI11 program. set_up_help installs a formatter
 * that sends CLI11's help through wrap_help, which breaks long lines and indents the continuation.
 * explain_misuse scans the typed arguments again through where_in to find an unknown command or
 * option, adds a near name from nearest_name, and uses CLI11's own error text when the scan finds
 * neither.
 */
#include "tagsmith/usage.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

namespace tagsmith::cli {
namespace {

// Where the text of a help line starts: after the option (or command) name
// and the blanks that pad it to the description's column, or after the
// line's own indent.
std::size_t continuation_indent(const std::string& line) {
  // In "  --page SIZE   Paper to use" the first double blank after the indent ends the name, so
  // the text starts at index 16.
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) return 0;
  const std::size_t gap = line.find("  ", indent);
  if (gap != std::string::npos) {
    const std::size_t text = line.find_first_not_of(' ', gap);
    // Text that starts further right would leave too narrow a column, so the line's own indent is
    // used.
    if (text != std::string::npos && text < kHelpColumns / 2) return text;
  }
  return indent;
}

void wrap_line(const std::string& line, std::size_t columns, std::string& out) {
  if (line.size() <= columns) {
    out += line;
    return;
  }
  const std::string indent(continuation_indent(line), ' ');
  std::string rest = line;
  bool first = true;
  while (rest.size() > columns) {
    // The last blank that leaves the piece within the width, not inside
    // the indent.
    std::size_t cut = rest.rfind(' ', columns);
    // Cutting at a blank inside the indent would put out an empty line and leave the rest as long
    // as before. The word is then too long for the width, and the cut moves to the next blank
    // after it.
    const std::size_t floor = first ? rest.find_first_not_of(' ') : indent.size();
    if (cut == std::string::npos || cut <= floor) cut = rest.find(' ', columns);
    if (cut == std::string::npos) break;  // one word longer than the line
    std::size_t end = cut;
    while (end > 0 && rest[end - 1] == ' ') --end;
    out += rest.substr(0, end);
    out += '\n';
    const std::size_t next = rest.find_first_not_of(' ', cut);
    std::string continued = next == std::string::npos ? std::string() : indent;
    if (next != std::string::npos) continued.append(rest, next);
    rest = std::move(continued);
    first = false;
  }
  out += rest;
}

// CLI11's own help, then wrapped; one place for every command.
class WrappingFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    return wrap_help(CLI::Formatter::make_help(app, std::move(name), mode));
  }
};

// Levenshtein distance kept in a single row. diagonal saves the previous row's value for j - 1,
// which row[j - 1] no longer holds. "serach" and "search" are 2 apart, as a swap counts as two
// replacements.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// An option's shape; "-1" is a (negative) number, which CLI11 takes as a
// value.
bool dashed(const std::string& arg) {
  // A lone "-" is not an option here, but "--" is, so callers test for "--" first.
  return arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9');
}

std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  // With a filter CLI11 goes through all defined subcommands; without one it returns those that
  // were parsed.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

std::vector<std::string> long_options(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // CLI11 stores names without dashes; they are put back to compare with what was typed.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// Whether `arg` (as typed: "--name", "--name=value", "-x", "-xvalue") is an
// option of the command.
bool known_option(const CLI::App& command, const std::string& arg) {
  for (const CLI::Option* option : command.get_options()) {
    if (arg.rfind("--", 0) == 0) {
      // Without '=' the count is npos - 2, so substr runs to the end: "--page=a4" and "--page"
      // both give "page".
      const std::string name = arg.substr(2, arg.find('=') - 2);
      const auto& l = option->get_lnames();
      if (std::find(l.begin(), l.end(), name) != l.end()) return true;
    } else {
      const auto& s = option->get_snames();
      if (std::find(s.begin(), s.end(), arg.substr(1, 1)) != s.end()) return true;
    }
  }
  return false;
}

struct Where {
  const CLI::App* command = nullptr;  // the subcommand named, if any
  std::size_t after = 0;              // index of the argument after its name
  std::optional<std::string> unknown_command;
  std::optional<std::string> unknown_option;  // before any subcommand
};

// Walks up to the first word that is not an option and takes it as the command. The walk goes on
// past an unknown option, keeping the first one.
Where where_in(const CLI::App& app, const std::vector<std::string>& args) {
  Where w;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (dashed(arg)) {
      if (!known_option(app, arg) && !w.unknown_option) w.unknown_option = arg;
      continue;
    }
    const auto subs = app.get_subcommands([&arg](const CLI::App* s) { return s->check_name(arg); });
    if (subs.empty()) {
      w.unknown_command = arg;
    } else {
      w.command = subs.front();
      w.after = i + 1;
    }
    break;
  }
  return w;
}

std::string did_you_mean(std::string_view typed, const std::vector<std::string>& names) {
  const std::string near = nearest_name(typed, names);
  return near.empty() ? "" : "; did you mean " + near + "?";
}

}  // namespace

// CLI11 hands a subcommand its parent's formatter and help flag when it is created, so call this
// before adding commands.
void set_up_help(CLI::App& app) {
  app.formatter(std::make_shared<WrappingFormatter>());
  app.set_help_flag("-h,--help", "Show this help and exit");
}

std::string wrap_help(const std::string& text, std::size_t columns) {
  std::string out;
  std::size_t start = 0;
  // start may equal the size: text that ends in a line break has one last empty line, which adds
  // nothing.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    wrap_line(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
              columns, out);
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string plain_numbers(const std::string& text) {
  // Only the bounds CLI11 writes with std::to_string; what was typed stays
  // as it was typed.
  static const std::regex range(R"(range (-?[0-9]+\.[0-9]{6}) to (-?[0-9]+\.[0-9]{6}))");
  std::smatch m;
  if (!std::regex_search(text, m, range)) return text;
  // The pattern demands a dot and six decimals, so zeros before the dot are never stripped:
  // "10.000000" becomes "10." and then "10".
  const auto trimmed = [](std::string number) {
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
  };
  std::string out = m.prefix().str();
  out += "range ";
  out += trimmed(m[1].str());
  out += " to ";
  out += trimmed(m[2].str());
  out += m.suffix().str();
  return out;
}

std::string nearest_name(std::string_view typed, const std::vector<std::string>& names) {
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string& name : names) {
    const std::size_t d = distance(typed, name);
    if (best.empty() || d < best_distance) {
      best = name;
      best_distance = d;
    }
  }
  // A slip of a key or two, not another word.
  const std::size_t allowed = std::max<std::size_t>(1, std::min(typed.size(), best.size()) / 3);
  // "serach" allows 6 / 3 = 2 edits and finds "search"; "lsit" allows one and misses "list", two
  // edits away.
  return !best.empty() && best_distance <= allowed ? best : "";
}

std::string explain_misuse(const CLI::App& app, const CLI::ParseError& error,
                           const std::vector<std::string>& args) {
  const std::string& program = app.get_name();
  const Where w = where_in(app, args);
  // "tagsmith: <what> (<program> --help <lists>)"
  const auto told = [&program](const std::string& what, const std::string& help,
                               const char* lists) {
    std::string line = program;
    line += ": ";
    line += what;
    line += " (";
    line += help;
    line += " --help lists ";
    line += lists;
    line += ')';
    return line;
  };
  // The checks follow the command line from left to right: options before the command, the
  // command, then its own options.
  if (w.unknown_option) {
    std::string what = *w.unknown_option;
    what += " is not an option of ";
    what += program;
    what += did_you_mean(*w.unknown_option, long_options(app));
    return told(what, program, "the commands and options");
  }
  if (w.unknown_command) {
    std::string what = "there is no command ";
    what += *w.unknown_command;
    what += did_you_mean(*w.unknown_command, command_names(app));
    return told(what, program, "the commands");
  }
  if (w.command == nullptr) return told(error.what(), program, "the commands");
  const std::string& name = w.command->get_name();
  const std::string command = program + " " + name;
  for (std::size_t i = w.after; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (!dashed(arg) || known_option(*w.command, arg)) continue;
    std::string what = arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('=')) : arg;
    const bool long_option = what != arg || arg.rfind("--", 0) == 0;
    what += " is not an option of ";
    what += name;
    if (long_option) {
      // what already runs on past the name, so it is cut at the first blank before comparing.
      what += did_you_mean(what.substr(0, what.find(' ')), long_options(*w.command));
    } else {
      // A single dash may begin text meant as a value, so the message shows how to pass it instead
      // of a near option.
      what += "; text that begins with a dash goes after --, as in ";
      what += command;
      what += " ... -- ";
      what += arg;
    }
    return told(what, command, "its options");
  }
  // No unknown option was found, so the fault lies elsewhere, such as in a value, and CLI11's text
  // tells it.
  return told(plain_numbers(error.what()), command, "its options");
}

}  // namespace tagsmith::cli
