#pragma once
#include <cstdint>
#include <string>

#include "label/glyphs.hpp"
#include "store/form.hpp"

namespace tagsmith {

// The printer bytes of record selec's label, built by the code the label
// programs print with, in the frame glyphs given.
std::string label_stream(const GlyphSet& glyphs, const form* employee, const form* header,
                         std::int16_t selec);

}  // namespace tagsmith
