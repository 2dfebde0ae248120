#pragma once
// The label layout: the printer bytes of one label, built in memory. Where
// they go is the caller's business.
#include <cstdint>
#include <string>

#include "label/glyphs.hpp"
#include "store/address_record.hpp"

namespace tagsmith {

// The label's inner width: from the first lines of the header and of
// records 0 to chosen, 50 at least.
std::int16_t label_width(const AddressRecord* addresses, const AddressRecord* header,
                         std::int16_t chosen);

enum class LineStyle { double_width, normal };

// One framed text line after its left border, added to `out`: fill, text,
// fill, right border, LF; the text double width or as it is.
void print_framed_line(std::string& out, const GlyphSet& glyphs, const char* line, int width,
                       LineStyle style);

// The two lines of the band between the FROM and TO blocks, added to `out`.
void print_divider(std::string& out, const GlyphSet& glyphs, int width);

// The whole label of record chosen in the frame glyphs given.
std::string label_stream(const GlyphSet& glyphs, const AddressRecord* addresses,
                         const AddressRecord* header, std::int16_t chosen);

}  // namespace tagsmith
