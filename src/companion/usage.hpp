#pragma once
// How the companion talks about its own command line: help that fits an
// 80-column terminal, and a wrong use told with the way out.
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace tagsmith::cli {

constexpr std::size_t kHelpColumns = 80;

// Help wording and 80-column help for the app and every subcommand added
// after it (they take both from their parent).
void set_up_help(CLI::App& app);

// Lines longer than `columns` broken at blanks, each continuation indented
// to where its line's text (or an option's description) starts.
std::string wrap_help(const std::string& text, std::size_t columns = kHelpColumns);

// A range's bounds as people write them: "range 10.000000 to 1200.000000"
// as "range 10 to 1200".
std::string plain_numbers(const std::string& text);

// The known name nearest to `typed`, when it is near enough to be a typo;
// empty otherwise.
std::string nearest_name(std::string_view typed, const std::vector<std::string>& names);

// The one line that tells a wrong use: what was wrong and where to read
// about it. `args` are the arguments after the program's name.
std::string explain_misuse(const CLI::App& app, const CLI::ParseError& error,
                           const std::vector<std::string>& args);

}  // namespace tagsmith::cli
