#pragma once
// A record's lines as the text a layout draws.
#include <array>
#include <string>
#include <vector>

#include "store/address_record.hpp"

namespace tagsmith::layouts {

// The five lines as UTF-8 (each code page 437 byte as its glyph), without
// their newlines; empty lines after the last one with text left out.
std::vector<std::string> text_lines(const AddressRecord& record);
// The same of five lines that are UTF-8 already.
std::vector<std::string> text_lines(const std::array<std::string, 5>& lines);

}  // namespace tagsmith::layouts
