#pragma once
// Numbers and ranges of them from 1, as people write them for rows and
// pages: "1-50,60", "3", "2-4", "10-" (10 to the end).
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tagsmith::sheets {

class Ranges {
 public:
  // Nothing given: every number.
  Ranges() = default;
  // The ranges of `text`, or nothing where it is not such a list.
  static std::optional<Ranges> parse(const std::string& text);

  bool all() const { return spans_.empty(); }
  bool contains(std::size_t n) const;
  // The last number taken (the largest size_t for "10-" or for all).
  std::size_t last() const;
  // How many of 1..n are taken.
  std::size_t count_up_to(std::size_t n) const;
  const std::string& text() const { return text_; }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // first, last
  std::string text_;
};

}  // namespace tagsmith::sheets
