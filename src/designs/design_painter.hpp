#pragma once
// One label of a design drawn on a cairo_t, whatever the surface: a PDF
// page, a PNG, or the one-bit picture a label printer's language is made
// from.
#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designs/design.hpp"
#include "designs/design_image.hpp"
#include "layouts/label_text.hpp"
#include "layouts/text_font.hpp"

namespace tagsmith::designs {

// What one label shows.
struct DesignLabel {
  std::vector<std::string> fields;  // the design's templates filled, in order
  layouts::AddressText address;     // for its address objects
  std::vector<std::string> from;    // the FROM header, for its from objects
  std::string where;                // "row 7", "entry 3": to name it
  bool templated = false;           // the address's lines are --lineN's
};

class DesignPainter {
 public:
  // The design's images are read here; load_design has checked them.
  explicit DesignPainter(const Design& design);
  ~DesignPainter();
  DesignPainter(const DesignPainter&) = delete;
  DesignPainter& operator=(const DesignPainter&) = delete;

  // Why the label cannot be drawn as the design has it: a text that fits
  // its box at no size that reads, a barcode that cannot be encoded or
  // does not fit; by the label and the object's file, line and key.
  std::optional<std::string> check(const DesignLabel& label);
  // The label with its top-left corner at the cell's.
  void draw(cairo_t* cr, const DesignLabel& label, const stock::Rect& cell);

 private:
  struct Part;
  const Design& design_;
  std::vector<std::unique_ptr<Part>> parts_;  // one for each object
  cairo_surface_t* measure_surface_;
  cairo_t* measure_;
};

}  // namespace tagsmith::designs
