#pragma once
// Labels of the records of an address table, as the label programs print
// them, and the stored-line pieces of their bytes.
#include <cstdint>
#include <string>

#include "label/glyphs.hpp"
#include "label/label_model.hpp"
#include "store/address_record.hpp"

namespace tagsmith {

// A record's five stored lines as label lines (each without its last
// byte, the newline; a field of 40 characters has none and prints 39).
LabelLines label_lines(const AddressRecord& record);

// The label of record `chosen` of the table, as wide as the width rule
// makes it from the header and records 0 to chosen.
Label label_of(const GlyphSet& glyphs, const AddressRecord* addresses, const AddressRecord& header,
               int chosen);

// The label's inner width: from the first lines of the header and of
// records 0 to chosen, 50 at least.
std::int16_t label_width(const AddressRecord* addresses, const AddressRecord* header,
                         std::int16_t chosen);

enum class LineStyle { double_width, normal };

// One framed text line after its left border, added to `out`: fill, text,
// fill, right border, LF; the text double width or as it is. `line` is a
// stored field (text and newline).
void append_framed_line(std::string& out, const GlyphSet& glyphs, const char* line, int width,
                        LineStyle style);

// The two lines of the band between the FROM and TO blocks, added to `out`.
void append_divider(std::string& out, const GlyphSet& glyphs, int width);

// The whole label of record chosen in the frame glyphs given.
std::string label_stream(const GlyphSet& glyphs, const AddressRecord* addresses,
                         const AddressRecord* header, std::int16_t chosen);

}  // namespace tagsmith
