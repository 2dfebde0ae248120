#include "support/book_labels.hpp"

#include <stdexcept>

#include "support/example_label.hpp"

namespace testing_support {
namespace {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string byte(std::uint8_t b) { return std::string(1, static_cast<char>(b)); }

// Entry 3's TO block centred as the printer gets it, in place of the
// example label's JOHN SMITH block.
std::string jane_doe_block(const Frame& f) {
  const std::string v = byte(f.vertical);
  return v + spaces(18) + "\x1BW\x01" + "JANE DOE" + "\x1BW" + spaces(17) + v + "\n" + v +
         spaces(21) + "7 ELM RD" + spaces(21) + v + "\n" + v + spaces(22) + "AUSTIN" + spaces(22) +
         v + "\n";
}

std::string john_smith_block(const Frame& f) {
  const std::string v = byte(f.vertical);
  return v + spaces(16) + "\x1BW\x01" + "JOHN SMITH" + "\x1BW" + spaces(15) + v + "\n" + v +
         spaces(20) + "45 OAK AVE" + spaces(20) + v + "\n" + v + spaces(21) + "RIVERTON" +
         spaces(21) + v + "\n";
}

}  // namespace

std::string book_label(int entry, FrameKind kind) {
  const Frame& f = kind == FrameKind::double_line ? kDoubleFrame : kSingleFrame;
  // Entry 2 and the header are the shared example label.
  std::string label = example_label(f);
  if (entry == 2) return label;
  if (entry != 3) throw std::invalid_argument("book_label: entries 2 and 3 only");
  const std::string john = john_smith_block(f);
  const std::size_t at = label.find(john);
  if (at == std::string::npos) throw std::logic_error("book_label: no JOHN SMITH block");
  return label.replace(at, john.size(), jane_doe_block(f));
}

}  // namespace testing_support
