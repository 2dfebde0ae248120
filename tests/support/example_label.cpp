/*
 * Builds the full printer stream of one label as a single string: double-strike on, a box 50
 * columns wide inside drawn with the caller's frame bytes, two address blocks parted by two
 * divider rows, then double-strike off and a form feed.
 */
#include "support/example_label.hpp"

namespace testing_support {
namespace {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string repeated(int n, std::uint8_t byte) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(byte));
}
std::string byte(std::uint8_t b) { return std::string(1, static_cast<char>(b)); }

}  // namespace

std::string example_label(const Frame& g) {
  const std::string wide_on = "\x1bW\x01";
  const std::string wide_off = "\x1bW";  // its parameter is the next space
  const std::string v = byte(g.vertical);
  const std::string band =
      byte(g.divider_left) + repeated(50, g.divider_fill) + byte(g.divider_right) + "\n";
  std::string out = "\x1bG";
  out += byte(g.top_left) + repeated(50, g.horizontal) + byte(g.top_right) + "\n";
  out += v + "  FROM:" + spaces(43) + v + "\n";
  // The 14 wide letters take 28 columns. The first of the 11 blanks is consumed as the parameter
  // of wide_off (0x20 has bit 0 clear, so wide goes off), which leaves 12 + 28 + 10 = 50 columns.
  out += v + spaces(12) + wide_on + "ACME SUPPLY CO" + wide_off + spaces(11) + v + "\n";
  out += v + spaces(20) + "12 MAIN ST" + spaces(20) + v + "\n";
  out += v + spaces(20) + "SPRINGFIELD" + spaces(19) + v + "\n";
  out += v + spaces(50) + v + "\n";
  out += v + spaces(50) + v + "\n";
  out += band + band;
  out += v + "  TO:" + spaces(45) + v + "\n";
  // Counted the same way: 16 + 20 + 14 = 50.
  out += v + spaces(16) + wide_on + "JOHN SMITH" + wide_off + spaces(15) + v + "\n";
  out += v + spaces(20) + "45 OAK AVE" + spaces(20) + v + "\n";
  out += v + spaces(21) + "RIVERTON" + spaces(21) + v + "\n";
  out += v + spaces(50) + v + "\n";
  out += v + spaces(50) + v + "\n";
  out += byte(g.bottom_left) + repeated(50, g.horizontal) + byte(g.bottom_right) + "\n\n";
  out += "\x1bH\x0c";
  return out;
}

}  // namespace testing_support
