/*
 * Checks and changes an in-memory list of address entries, which callers number from 1 while the
 * vector counts from 0. Deleting and editing validate their own arguments before touching the
 * list, so a refusal leaves it as it was. The conditions on first lines and guards are separate,
 * read-only calls; they belong before a deletion, because the same numbers may mean other entries
 * after it. New or expected text goes through line_from_utf8 before it is stored or compared, and
 * stored text through display_text before it is told. No data file is read or written here.
 */
#include "book_edits/entries.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>

#include "unicode/cp437_text.hpp"

namespace tagsmith::book {
namespace {

std::string range(const char* one, const char* many, int first, int last) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + " to " + std::to_string(last);
}

// "Entries 3 to 5 are now 2 to 4; entry 7 is now 5." from old -> new pairs.
std::string describe_moves(const std::vector<std::pair<int, int>>& moves) {
  if (moves.empty()) return "No other entry has moved.";
  std::string out;
  std::size_t i = 0;
  while (i < moves.size()) {
    std::size_t j = i;
    while (j + 1 < moves.size() && moves[j + 1].first == moves[j].first + 1 &&
           moves[j + 1].second == moves[j].second + 1) {
      ++j;
    }
    const bool one = i == j;
    std::string part =
        range("entry", "entries", moves[i].first, moves[j].first) +
        (one ? " is now " : " are now ") +
        (one ? std::to_string(moves[i].second)
             : std::to_string(moves[i].second) + " to " + std::to_string(moves[j].second));
    out += out.empty() ? part : "; " + part;
    i = j + 1;
  }
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out + ".";
}

}  // namespace

// Takes off one closing newline, the one set_line stores, so that texts compare and display
// without it.
std::string line_text(const char* line) {
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Cuts the text at kMaxLineText bytes without telling. The newline and the terminator come on top,
// so the field needs room for kMaxLineText + 2 bytes; an empty text is stored as a lone newline.
void set_line(AddressRecord& record, int k, std::string_view text) {
  char* line = field(record, k);
  const std::size_t n = std::min(text.size(), kMaxLineText);
  std::memcpy(line, text.data(), n);
  line[n] = '\n';
  line[n + 1] = '\0';
}

Result<> check_entry(int n, std::size_t count) {
  if (count == 0) return failure("there are no entries");
  // 0 needs the first test: it would pass the second and then index the slot before the first
  // entry.
  if (n < 1 || static_cast<std::size_t>(n) > count) {
    return failure("there is no entry " + std::to_string(n) + "; the entries are " +
                   (count == 1 ? std::string("1") : "1 to " + std::to_string(count)));
  }
  return {};
}

// The numbers all refer to the list as it was before the call, so their order doesn't matter and
// deleting 2 and 3 removes the old 2 and 3. The survivors are gathered in a new list that replaces
// `entries` only at the end.
Result<std::string> delete_entries(Entries& entries, const std::vector<int>& numbers, bool utf8) {
  std::string told;
  std::set<int> doomed;
  for (int n : numbers) {
    if (auto named = check_entry(n, entries.size()); !named) return tl::unexpected(named.error());
    // A repeated number refuses the whole deletion rather than being ignored.
    if (!doomed.insert(n).second) return failure("entry " + std::to_string(n) + " is named twice");
  }
  Entries kept;
  std::vector<std::pair<int, int>> moves;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (doomed.count(n) != 0) {
      told += "Deleted entry " + std::to_string(n) + ": " +
              display_text(line_text(entries[i].line1), utf8) + "\n";
      continue;
    }
    kept.push_back(entries[i]);
    const int now = static_cast<int>(kept.size());
    if (now != n) moves.emplace_back(n, now);
  }
  told += describe_moves(moves) + "\n";
  entries = std::move(kept);
  return told;
}

Result<> check_first_lines(const Entries& entries, const std::vector<int>& numbers,
                           const std::vector<std::string>& first_lines, bool utf8) {
  // No first lines means no condition was asked for.
  if (first_lines.empty()) return {};
  if (first_lines.size() != numbers.size()) {
    return failure("give --if-line1 once for each entry number, in the same order (" +
                   std::to_string(numbers.size()) + " numbers, " +
                   std::to_string(first_lines.size()) + " first lines)");
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (auto named = check_entry(n, entries.size()); !named) return named;
    const std::string held = line_text(entries[static_cast<std::size_t>(n) - 1].line1);
    const LineText wanted = line_from_utf8(first_lines[i]);
    // Compared in stored form, byte for byte. A text that cannot be converted counts as a
    // mismatch.
    if (!wanted.problem && wanted.bytes == held) continue;
    return failure("entry " + std::to_string(n) + " is " + display_text(held, utf8) + ", not " +
                   first_lines[i]);
  }
  return {};
}

namespace {

// strcmp stops at the terminator, so leftover bytes behind it don't make two entries differ;
// entry_guard hashes the same stretch.
bool same_lines(const AddressRecord& a, const AddressRecord& b) {
  for (int k = 1; k <= 5; ++k) {
    if (std::strcmp(field(a, k), field(b, k)) != 0) return false;
  }
  return true;
}

std::string lines_of(const AddressRecord& record, bool utf8) {
  std::string lines;
  for (int k = 1; k <= 5; ++k) {
    const std::string text = display_text(line_text(field(record, k)), utf8);
    if (text.empty()) continue;
    lines += (lines.empty() ? "" : ", ") + text;
  }
  return lines.empty() ? "five empty lines" : lines;
}

}  // namespace

// Hashes the five lines, then how many entries hold these same lines. The position is left out, so
// a guard survives renumbering. The count makes a repeated delete fail: of two identical entries,
// the one left goes from count 2 to 1 and gets a new guard.
std::string entry_guard(const Entries& entries, std::size_t i) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  auto add = [&hash](std::string_view bytes) {
    // Without the cast, a byte above 127 could be sign-extended and flip the upper bits of the
    // hash too.
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  };
  for (int k = 1; k <= 5; ++k) add(field(entries[i], k));
  const auto same = std::count_if(entries.begin(), entries.end(), [&](const AddressRecord& r) {
    return same_lines(r, entries[i]);
  });
  // The explicit length is needed: built from the literal alone, the view would be empty and add
  // no separator.
  add(std::string_view("\0", 1));
  add(std::to_string(same));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string guard;
  // Keeps the low 32 bits, highest digit first: eight lowercase hex digits, the length is_guard
  // asks for.
  for (int shift = 28; shift >= 0; shift -= 4) guard.push_back(kHex[(hash >> shift) & 15]);
  return guard;
}

bool is_guard(const std::string& text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

Result<> check_guards(const Entries& entries, const std::vector<int>& numbers,
                      const std::vector<std::string>& guards, bool utf8) {
  if (guards.empty()) return {};
  if (guards.size() != numbers.size()) {
    return failure("give --if-entry once for each entry number, in the same order (" +
                   std::to_string(numbers.size()) + " numbers, " + std::to_string(guards.size()) +
                   " guards)");
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (auto named = check_entry(n, entries.size()); !named) return named;
    std::string wanted = guards[i];
    // entry_guard writes lowercase, while is_guard also accepts capitals.
    std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = static_cast<std::size_t>(n) - 1;
    if (entry_guard(entries, at) == wanted) continue;
    // Searched only after a mismatch, so the message can tell an entry that moved from one that is
    // gone or changed.
    std::string where = "no entry is that one now";
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (entry_guard(entries, j) == wanted)
        where = "it is entry " + std::to_string(j + 1) + " now";
    }
    return failure("entry " + std::to_string(n) + " is not the one --if-entry " + guards[i] +
                   " names (" + where + "); entry " + std::to_string(n) + " holds " +
                   lines_of(entries[at], utf8));
  }
  return {};
}

Result<> edit_entry(Entries& entries, int n, int k, std::string_view utf8) {
  if (auto named = check_entry(n, entries.size()); !named) return named;
  if (k < 1 || k > 5) {
    return failure("there is no line " + std::to_string(k) + "; the lines are 1 to 5");
  }
  const LineText text = line_from_utf8(utf8);
  // Text that cannot be converted is refused before set_line, so the old line stays.
  if (text.problem) return failure("the new line " + *text.problem);
  set_line(entries[static_cast<std::size_t>(n) - 1], k, text.bytes);
  return {};
}

}  // namespace tagsmith::book
