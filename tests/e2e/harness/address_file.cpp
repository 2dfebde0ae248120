/*
 * Converts between the bytes of an address file and its records, and takes the program's add
 * screen through one record. Parsing is all or nothing: records come back only when the whole
 * input splits into CR LF lines in groups of five. add_one waits for each screen before it sends
 * the next answer and returns the first wait that fails, so its result tells which step was
 * missed.
 */
#include "e2e/harness/address_file.hpp"

#include <filesystem>

namespace testing_support {

std::optional<std::vector<Lines>> address_records(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto end = bytes.find("\r\n", at);
    // A last line without its CR LF rejects the whole input. Empty input skips the loop and gives
    // zero records, not nullopt.
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() % 5 != 0) return std::nullopt;
  std::vector<Lines> records;
  for (std::size_t r = 0; r < lines.size(); r += 5) {
    records.push_back({lines[r], lines[r + 1], lines[r + 2], lines[r + 3], lines[r + 4]});
  }
  return records;
}

std::string record_bytes(const Lines& record) {
  std::string bytes;
  for (const std::string& line : record) bytes += line + "\r\n";
  return bytes;
}

Lines named_record(const std::string& name) { return {name, "", "", "", ""}; }

std::set<std::string> save_leftovers(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tagsmith-") != std::string::npos) names.insert(name);
  }
  return names;
}

::testing::AssertionResult add_one(PtySession& s, const std::string& name, int count) {
  s.type("3");
  auto counted = s.wait_text(10, 23, "Number of Labels in File " + std::to_string(count));
  if (!counted) return counted;
  auto typed = type_lines(s, named_record(name), 24, "  ");
  if (!typed) return typed;
  auto asked = s.wait_screen(10, 21, "Enter another Label Y/N", 33, 21);
  if (!asked) return asked;
  s.type("n");
  return at_menu(s);
}

}  // namespace testing_support
