#pragma once
// A record's lines as the text a layout draws.
#include <string>
#include <vector>

#include "store/address_record.hpp"

namespace tagsmith::layouts {

// The five lines as UTF-8 (each code page 437 byte as its glyph), without
// their newlines; empty lines after the last one with text left out.
std::vector<std::string> text_lines(const AddressRecord& record);

}  // namespace tagsmith::layouts
