#pragma once
#include <cstdint>

#include "label/glyphs.hpp"
#include "store/form.hpp"

namespace tagsmith {

// The label's inner width: from the first lines of the header and of
// records 0 to selec, 50 at least.
std::int16_t test(const form* employee, const form* header, std::int16_t selec);

// One framed text line after its left border: fill, text, fill, right
// border, LF. Mode 0 prints the text double width.
void printline(const char* temp, int length, int i);

// The two lines of the band between the FROM and TO blocks.
void divider(int length);

// Writes the whole label of record selec to the printer stream, in this
// program's frame glyphs.
void printlbl(const form* employee, const form* header, std::int16_t selec);

// The same label in the frame glyphs given (the companion prints either).
void print_label(const GlyphSet& glyphs, const form* employee, const form* header,
                 std::int16_t selec);

}  // namespace tagsmith
