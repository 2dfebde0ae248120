/*
 * Bridges stored address records and the label model. Fields are cut to their printed bytes,
 * turned into label lines and handed to make_label with the widest first line met so far; the
 * ESC/P bytes then come from the model. The stored-line functions go to the same escp pieces
 * directly, so both routes share one layout.
 */
#include "label/label.hpp"

#include <algorithm>
#include <cstring>

#include "label/escp_lines.hpp"

namespace tagsmith {
namespace {

// A stored field's printed bytes: all but its last byte, the newline.
std::string_view printed(const char* stored) {
  // "HOME\n" has length 5 and gives 4 bytes; an empty field gives an empty view instead of
  // wrapping below zero.
  const std::size_t length = ::strnlen(stored, kFieldSize - 1);
  return {stored, length > 0 ? length - 1 : 0};
}

// Record `before` itself is left out; with 0 the result is 0.
std::size_t widest_first_line(const AddressRecord* addresses, int before) {
  std::size_t widest = 0;
  for (int record = 0; record < before; ++record) {
    widest = std::max(widest, printed(addresses[record].line1).size());
  }
  return widest;
}

}  // namespace

LabelLines label_lines(const AddressRecord& record) {
  LabelLines lines;
  for (int k = 1; k <= 5; ++k) {
    lines[static_cast<std::size_t>(k - 1)] = line_of_bytes(printed(field(record, k)));
  }
  return lines;
}

Label label_of(const GlyphSet& glyphs, const AddressRecord* addresses, const AddressRecord& header,
               int chosen) {
  // Only the earlier records are measured here, as make_label measures the header and the chosen
  // address itself.
  return make_label(glyphs, label_lines(header), label_lines(addresses[chosen]),
                    widest_first_line(addresses, chosen));
}

std::int16_t label_width(const AddressRecord* addresses, const AddressRecord* header,
                         std::int16_t chosen) {
  // The + 1 takes in the chosen record, so the width agrees with the one make_label reaches.
  const std::size_t widest =
      std::max(widest_first_line(addresses, chosen + 1), printed(header->line1).size());
  return static_cast<std::int16_t>(label_width_for(widest));
}

void append_framed_line(std::string& out, const GlyphSet& glyphs, const char* line, int width,
                        LineStyle style) {
  // The stored length still counts the newline that printed() drops, because the fills are
  // reckoned from it.
  const int stored = static_cast<int>(::strnlen(line, kFieldSize - 1));
  escp::framed_line(out, glyphs, printed(line), stored, width, style == LineStyle::double_width);
}

void append_divider(std::string& out, const GlyphSet& glyphs, int width) {
  escp::divider(out, glyphs, width);
}

std::string label_stream(const GlyphSet& glyphs, const AddressRecord* addresses,
                         const AddressRecord* header, std::int16_t chosen) {
  return escp_bytes(label_of(glyphs, addresses, *header, chosen));
}

}  // namespace tagsmith
