#include "support/example_label.hpp"

namespace testing_support {
namespace {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace

std::string example_label_stream(FrameStyle style) {
  const bool d = style == FrameStyle::double_line;
  const std::string v = d ? "\xBA" : "\xB3";
  const std::string rule(50, d ? '\xCD' : '\xC4');
  const std::string band = std::string(d ? "\xCC" : "\xC6") + std::string(50, '\xCD') +
                           (d ? "\xB9" : "\xB5") + "\n";
  const std::string empty = v + spaces(50) + v + "\n";
  const std::string wide_on = "\x1BW\x01";
  const std::string wide_off = "\x1BW";
  std::string out = "\x1BG";
  out += (d ? "\xC9" : "\xDA") + rule + (d ? "\xBB" : "\xBF") + "\n";
  out += v + "  FROM:" + spaces(43) + v + "\n";
  out += v + spaces(12) + wide_on + "ACME SUPPLY CO" + wide_off + spaces(11) + v + "\n";
  out += v + spaces(20) + "12 MAIN ST" + spaces(20) + v + "\n";
  out += v + spaces(20) + "SPRINGFIELD" + spaces(19) + v + "\n";
  out += empty + empty + band + band;
  out += v + "  TO:" + spaces(45) + v + "\n";
  out += v + spaces(16) + wide_on + "JOHN SMITH" + wide_off + spaces(15) + v + "\n";
  out += v + spaces(20) + "45 OAK AVE" + spaces(20) + v + "\n";
  out += v + spaces(21) + "RIVERTON" + spaces(21) + v + "\n";
  out += empty + empty;
  out += (d ? "\xC8" : "\xC0") + rule + (d ? "\xBC" : "\xD9") + "\n\n";
  out += "\x1BH\f";
  return out;
}

}  // namespace testing_support
