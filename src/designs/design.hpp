#pragma once
// A shop's own label design, kept in the stock file as [design.NAME]: text
// from templates, the address, the FROM header, barcodes, images (PNG, or
// SVG through librsvg), lines and boxes, each placed on the label in its
// own units:
//   [design.tag]
//   units = "mm"
//   [[design.tag.object]]
//   type = "text"
//   text = "{Name}"
//   x = 3
//   y = 3
//   width = 44
//   height = 8
//   size = "fit"
#include <optional>
#include <string>
#include <vector>

#include "layouts/barcode.hpp"
#include "stock/stock.hpp"

namespace tagsmith::designs {

enum class ObjectType { text, address, from, barcode, image, line, box };
enum class Align { left, centre, right };

// Where in the file a thing was written, to name it in a refusal.
struct Place {
  int line = 0;
  std::string key;
};

struct DesignObject {
  ObjectType type = ObjectType::text;
  int number = 0;  // from 1, in the file's order
  int line = 0;    // of its [[design.NAME.object]]
  // Points from the label's top-left corner; a line runs from (x, y) to
  // (x + width, y + height).
  stock::Rect box;
  std::optional<Place> box_place[4];  // x, y, width, height as written
  std::string text;                   // the template (text, barcode) or the file (image)
  Place text_place;
  std::string font = "DejaVu Sans";
  double size = 0;  // points; 0: as large as fits the box
  bool bold = false;
  Align align = Align::left;
  bool wrap = true;
  layouts::Symbology symbology = layouts::Symbology::code128;
  bool caption = true;     // a linear barcode's data under it
  double thickness = 0.5;  // points: a line's, a box's border
  bool filled = false;     // a box filled black
};

struct Design {
  std::string name;
  std::string file;  // the stock file it came from
  int line = 0;      // of [design.NAME]
  std::vector<DesignObject> objects;

  bool has(ObjectType type) const;
  // The templates of its text and barcode objects, in order, and where
  // each is written.
  std::vector<std::string> templates() const;
  std::vector<std::string> template_places() const;
  // "stock.toml:14: [design.tag] object 2, key text"
  std::string where(const DesignObject& object, const Place& place) const;
};

// The design or the first fault in it, by file, line and key; images are
// read (an unreadable one is a fault) and kept by the painter, not here.
struct LoadedDesign {
  std::optional<Design> design;
  std::string refused;
};
LoadedDesign load_design(const std::string& path, const std::string& name);

// The designs' names in the file, for listing and for --layout.
std::vector<std::string> design_names(const std::string& path);

// An object off the label of `stock`, by file, line and key.
std::optional<std::string> off_label(const Design& design, const stock::Stock& stock);

}  // namespace tagsmith::designs
