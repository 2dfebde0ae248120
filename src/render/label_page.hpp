#pragma once
// The picture of a label: the cells its printer stream puts on paper,
// built from the label itself, with the characters code page 437 lacks
// drawn as typed. Every drawing of a label (PDF, PNG, sheets, bitmaps for
// label printers) starts from this page.
#include "label/label_model.hpp"
#include "render/page.hpp"

namespace render {

// One page, kRows rows of width + 2 columns: what render::interpret makes
// of escp_bytes(label), and Cell::text where a line's byte stands for a
// character the code page lacks.
Page label_page(const tagsmith::Label& label);

}  // namespace render
