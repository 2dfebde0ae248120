#pragma once
#include <cstdint>
#include <string>

#include "label/glyphs.hpp"
#include "store/address_record.hpp"

namespace tagsmith {

// The printer bytes of record selec's label, built by the code the label
// programs print with, in the frame glyphs given.
std::string label_stream(const GlyphSet& glyphs, const AddressRecord* addresses,
                         const AddressRecord* header, std::int16_t chosen);

}  // namespace tagsmith
