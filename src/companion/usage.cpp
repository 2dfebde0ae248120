/*
 * Lays out command-line help within a fixed width and turns a parse error into one line that names
 * the mistake and the help to read. Help text passes from CLI11's formatter through a wrapper that
 * breaks it line by line. For a misuse the arguments are scanned again: an unknown option before
 * the command is told first, then an unknown command, then an unknown option of the command, and
 * only when none is found is the parser's own message used. Wrong names are compared with the
 * known ones by edit distance to offer a suggestion.
 */
#include "companion/usage.hpp"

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
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) return 0;
  // Two blanks in a row mark the gap before a description: in "  --help     Show" the gap is at 8
  // and the text at 13, so 13 is returned. A description that starts at column 40 or later falls
  // back to the line's own indent, which keeps room for the continued text.
  const std::size_t gap = line.find("  ", indent);
  if (gap != std::string::npos) {
    const std::size_t text = line.find_first_not_of(' ', gap);
    if (text != std::string::npos && text < kHelpColumns / 2) return text;
  }
  return indent;
}

// Appends `line` to `out` without a final newline. Each pass sends one piece out and puts the
// remainder back into `rest` behind the indent, so the indent counts toward the next piece's
// width.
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
    // A blank at or before this position belongs to the indent; cutting there would send out an
    // empty piece and leave the same text to be cut again.
    const std::size_t floor = first ? rest.find_first_not_of(' ') : indent.size();
    // With no usable blank within the width the first one past it is taken, so a long word sticks
    // out whole instead of being split.
    if (cut == std::string::npos || cut <= floor) cut = rest.find(' ', columns);
    if (cut == std::string::npos) break;  // one word longer than the line
    std::size_t end = cut;
    while (end > 0 && rest[end - 1] == ' ') --end;
    out += rest.substr(0, end);
    out += '\n';
    // Blanks at the break are dropped. When nothing else follows, the remainder is empty and the
    // loop ends.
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
    // The qualified call reaches CLI11's own layout; an unqualified one would come back to this
    // override without end.
    return wrap_help(CLI::Formatter::make_help(app, std::move(name), mode));
  }
};

// Edit distance by table: d[i][j] is the cost of turning the first i characters of `a` into the
// first j of `b`, with insertion, deletion and replacement at 1 each.
std::size_t distance(std::string_view a, std::string_view b) {
  // Two neighbours swapped (stcok) count as one slip, as one key wrong does.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // For "stcok" against "stock" this applies at i = j = 4: d[2][2] is 0, so the swap costs 1
      // where two replacements would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// An option's shape; "-1" is a (negative) number, which CLI11 takes as a
// value.
bool dashed(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9');
}

std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  // The filter that accepts everything is needed: without a filter CLI11 returns only the
  // subcommands it has parsed.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

std::vector<std::string> long_options(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // CLI11 keeps long names without their dashes; they are put back so that the names compare
    // with what was typed.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// Whether `arg` (as typed: "--name", "--name=value", "-x", "-xvalue") is an
// option of the command.
bool known_option(const CLI::App& command, const std::string& arg) {
  for (const CLI::Option* option : command.get_options()) {
    if (arg.rfind("--", 0) == 0) {
      // For "--name=value" the '=' is at 6, so 4 characters are taken. Without '=' the count wraps
      // to a huge number and substr takes the rest.
      const std::string name = arg.substr(2, arg.find('=') - 2);
      const auto& l = option->get_lnames();
      if (std::find(l.begin(), l.end(), name) != l.end()) return true;
    } else {
      const auto& s = option->get_snames();
      // Only the letter after the dash is compared; what follows it may be a value.
      if (std::find(s.begin(), s.end(), arg.substr(1, 1)) != s.end()) return true;
    }
  }
  return false;
}

// At most one of `command` and `unknown_command` is set, and `after` has a meaning only with
// `command`.
struct Where {
  const CLI::App* command = nullptr;  // the subcommand named, if any
  std::size_t after = 0;              // index of the argument after its name
  std::optional<std::string> unknown_command;
  std::optional<std::string> unknown_option;  // before any subcommand
};

// The first argument that is not dashed is taken as the command and ends the scan, as "--" does.
// An unknown option does not end it, but only the first one is kept.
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

// "3 values", "1 value".
std::string values(const std::string& count) {
  return count + (count == "1" ? " value" : " values");
}

// CLI11's own words for a wrong value or count said in the program's:
// what the option takes, and the nearest value where there is one.
std::string in_our_words(const CLI::App& command, const std::string& what) {
  // Turns "--unit: ich not in {inch,mm}" into "--unit: give inch or mm (not ich); did you mean
  // inch?".
  static const std::regex not_in(R"(^(-[-\w]+): (.*) not in \{([^}]*)\}$)");
  static const std::regex count(
      R"(^(-[-\w]+): At (least|Most) ([0-9]+) required but received ([0-9]+)$)", std::regex::icase);
  static const std::regex range(R"(^(-[-\w]+): Value (\S+) not in range (\S+) to (\S+)$)");
  std::smatch m;
  if (std::regex_match(what, m, not_in)) {
    std::vector<std::string> names;
    std::string list;
    std::stringstream in(m[3].str());
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
      list += i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ");
      list += names[i];
    }
    std::string told = m[1].str() + ": give " + list + " (not " + m[2].str() + ")";
    const std::string near = nearest_name(m[2].str(), names);
    return near.empty() ? told : told + "; did you mean " + near + "?";
  }
  if (std::regex_match(what, m, count)) {
    const std::string name = m[1].str();
    const CLI::Option* option = command.get_option_no_throw(name);
    // An option that takes a fixed number of values gets no "at least" or "at most": if it takes
    // exactly 2 and got one, the text is "give 2 values (1 was given)".
    const bool exact =
        option != nullptr && option->get_items_expected_min() == option->get_items_expected_max();
    const std::string limit = exact ? "" : (m[2].str() == "least" ? "at least " : "at most ");
    const std::string given = m[4].str() == "1" ? "1 was given" : m[4].str() + " were given";
    return name + ": give " + limit + values(m[3].str()) + " (" + given + ")";
  }
  // The bounds are shortened before matching, so the range sentence below shows 10 and not
  // 10.000000. The matches point into `plain`, which must outlive them.
  std::string plain = plain_numbers(what);
  if (std::regex_match(plain, m, range)) {
    return m[1].str() + ": give a number from " + m[3].str() + " to " + m[4].str() + " (not " +
           m[2].str() + ")";
  }
  return plain;
}

}  // namespace

void set_up_help(CLI::App& app) {
  app.formatter(std::make_shared<WrappingFormatter>());
  app.set_help_flag("-h,--help", "Show this help and exit");
}

std::string wrap_help(const std::string& text, std::size_t columns) {
  std::string out;
  std::size_t start = 0;
  // The test includes the end of the text, so a final newline is followed by one empty last line
  // and is kept as it was.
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
  const auto trimmed = [](std::string number) {
    // The decimal point stops the trimming, so zeros of the whole part survive: "10.000000"
    // becomes "10." and then "10", while "12.500000" becomes "12.5".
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

// On a tie the earlier name wins. The allowed distance is a third of the shorter name, rounded
// down but at least 1: five characters allow 1 slip, six allow 2. Leading dashes count toward the
// length when options are compared.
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
  // The command is known from here on, so its own options decide. The error's text is used only if
  // this loop finds no unknown option.
  for (std::size_t i = w.after; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (!dashed(arg) || known_option(*w.command, arg)) continue;
    // The value is cut off a long option, so "--colr=red" is reported as "--colr".
    std::string what = arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('=')) : arg;
    const bool long_option = what != arg || arg.rfind("--", 0) == 0;
    what += " is not an option of ";
    what += name;
    if (long_option) {
      // `what` already holds the whole sentence; the part before its first blank is the option as
      // typed.
      what += did_you_mean(what.substr(0, what.find(' ')), long_options(*w.command));
    } else {
      what += "; text that begins with a dash goes after --, as in ";
      what += command;
      what += " ... -- ";
      what += arg;
    }
    return told(what, command, "its options");
  }
  return told(in_our_words(*w.command, error.what()), command, "its options");
}

}  // namespace tagsmith::cli
