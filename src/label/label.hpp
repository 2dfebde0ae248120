#pragma once
#include <cstdint>

#include "label/glyphs.hpp"
#include "store/address_record.hpp"

namespace tagsmith {

// The label's inner width: from the first lines of the header and of
// records 0 to chosen, 50 at least.
std::int16_t label_width(const AddressRecord* addresses, const AddressRecord* header,
                         std::int16_t chosen);

enum class LineStyle { double_width, normal };

// One framed text line after its left border: fill, text, fill, right
// border, LF; the text double width or as it is.
void print_framed_line(const char* line, int length, LineStyle style);

// The two lines of the band between the FROM and TO blocks.
void divider(int length);

// Writes the whole label of record chosen to the printer stream, in this
// program's frame glyphs.
void printlbl(const AddressRecord* addresses, const AddressRecord* header, std::int16_t chosen);

// The same label in the frame glyphs given (the companion prints either).
void print_label(const GlyphSet& glyphs, const AddressRecord* addresses,
                 const AddressRecord* header, std::int16_t chosen);

}  // namespace tagsmith
