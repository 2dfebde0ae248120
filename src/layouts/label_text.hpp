#pragma once
// A record's lines as the text a layout draws.
#include <string>
#include <vector>

#include "csv/address_rows.hpp"
#include "store/address_record.hpp"

namespace tagsmith::layouts {

// An address's lines with empty ones closed up, and each line's line in
// the record or template (from 1).
struct AddressText {
  std::vector<std::string> lines;
  std::vector<int> numbers;
};

// The five lines as UTF-8 (each code page 437 byte as its glyph), without
// their newlines.
AddressText address_text(const AddressRecord& record);
// The same of lines that are UTF-8 already; `origins` gives each line's
// template line when they were closed up already (none: their places).
AddressText address_text(const book::Lines& lines, const book::LineOrigins* origins = nullptr);

// The lines alone.
std::vector<std::string> text_lines(const AddressRecord& record);
std::vector<std::string> text_lines(const book::Lines& lines);

}  // namespace tagsmith::layouts
