#pragma once
// The address table as the list numbers it: entry n is slot n - 1.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/result.hpp"
#include "store/address_record.hpp"

namespace tagsmith::book {

using Entries = std::vector<AddressRecord>;

// The text of a stored line: what comes before its newline.
std::string line_text(const char* line);
// Stores text (at most 39 bytes) and its newline as line k (1 to 5).
void set_line(AddressRecord& record, int k, std::string_view text);

// Why an entry number does not name an entry, if it does not.
Result<> check_entry(int n, std::size_t count);

// Removes the entries numbered in `numbers` (each checked first, duplicates
// refused); the later entries move up. Returns what the user is told:
// the entries removed and how the numbers of the others changed; on an
// error `entries` are unchanged.
Result<std::string> delete_entries(Entries& entries, const std::vector<int>& numbers,
                                   bool utf8 = true);

// Why the entries named are not those a script means, if they are not:
// `first_lines` (UTF-8, one for each number, in order; none for no check)
// against the first line each entry holds.
Result<> check_first_lines(const Entries& entries, const std::vector<int>& numbers,
                           const std::vector<std::string>& first_lines, bool utf8 = true);

// The guard `tagsmith list` shows for entry i + 1: 8 hex digits of a hash
// of its five lines and of how many entries hold those five lines, so that
// a delete retried after it went through finds no entry of that guard.
std::string entry_guard(const Entries& entries, std::size_t i);
bool is_guard(const std::string& text);

// Why the entries named are not those a script means, if they are not:
// `guards` (one for each number, in order; none for no check) against the
// guard of each entry now.
Result<> check_guards(const Entries& entries, const std::vector<int>& numbers,
                      const std::vector<std::string>& guards, bool utf8 = true);

// Replaces line k of entry n with UTF-8 text, checked as a typed line.
// On a problem `entries` stay unchanged.
Result<> edit_entry(Entries& entries, int n, int k, std::string_view utf8);

}  // namespace tagsmith::book
