#pragma once
// The address book commands, each on add.dta and header.dta in the current
// directory. They write what they did to `out`, problems to `err`, and
// return the exit status: 0 done, 1 refused or failed (nothing changed).
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tagsmith::book {

struct Streams {
  std::ostream& out;
  std::ostream& err;
  bool utf8 = true;  // the terminal shows UTF-8; otherwise ASCII stand-ins
};

int list_entries(bool csv, const Streams& io);
// To `file`, or to `out` when there is none.
int export_entries(const std::optional<std::string>& file, const Streams& io);
// From `file` ("-" is standard input).
int import_entries(const std::string& file, bool replace, const Streams& io);
int show_header(const Streams& io);
int set_header(const std::array<std::string, 5>& lines, const Streams& io);
int edit_line(int n, int k, const std::string& text, const Streams& io);
int delete_numbers(const std::vector<int>& numbers, const Streams& io);

}  // namespace tagsmith::book
