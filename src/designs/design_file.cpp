/*
 * Turns one design table of the stock file into a Design, or into a refusal naming the first fault
 * found. load_design parses the TOML, settles the design's own keys and unit, then gives each
 * object table to a new ObjectReader, which fills a DesignObject or hands back a Fault. Lengths
 * come out in points, and the four placing ones also keep the Place they were written at, so
 * off_label can name the same line and key once a label size is known. templates() and
 * template_places() walk the objects in file order, the order by which DesignPainter matches
 * filled text to its object.
 */
#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "designs/design.hpp"
#include "designs/design_image.hpp"
#include "stock/length.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith::designs {
namespace {

// toml++ counts lines from 1; a 0, from a node without a source position, makes where() fall back
// to the object's own line.
int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Holds only line, key and reason: load_design adds the file, design and object number through
// Design::where.
struct Fault {
  int line = 0;
  std::string key;
  std::string what;
};

// Ties the word written in the file to its ObjectType and the keys that type takes. read() refuses
// a key not listed here before any other method sees it, so a new option needs an entry here as
// well as the code that reads it.
struct TypeKeys {
  const char* name;
  ObjectType type;
  std::vector<std::string_view> keys;  // beside type, x, y, width, height
};

// Built once, on the first call, so the pointer read() keeps into it stays good. The 7 must match
// the number of rows: a spare element would have a null name, which read() compares with a string.
const std::array<TypeKeys, 7>& type_keys() {
  static const std::array<TypeKeys, 7> types = {{
      {"text", ObjectType::text, {"text", "font", "size", "bold", "align", "wrap"}},
      {"address", ObjectType::address, {"font", "size", "bold", "align", "wrap"}},
      {"from", ObjectType::from, {"font", "size", "bold", "align", "wrap"}},
      {"barcode", ObjectType::barcode, {"data", "symbology", "caption"}},
      {"image", ObjectType::image, {"file"}},
      {"line", ObjectType::line, {"thickness"}},
      {"box", ObjectType::box, {"thickness", "fill"}},
  }};
  return types;
}

// Reads one object table. It keeps a reference to that table, so it must not outlive the parsed
// root; load_design uses it as a temporary. Its reading methods return nothing on success and the
// first Fault otherwise, and an optional key left out keeps the default DesignObject gave it.
class ObjectReader {
 public:
  ObjectReader(const toml::table& table, std::optional<double> unit, std::string folder)
      : table_(table), unit_(unit), folder_(std::move(folder)) {}

  // The type comes first because it decides which keys are known; then come unknown keys, the four
  // sides and the type's own keys. After a fault the object is only partly filled, and the caller
  // uses just its number and line for the message.
  std::optional<Fault> read(DesignObject& object) {
    const toml::node* type = table_.get("type");
    if (type == nullptr)
      return fault(table_, "type", "missing: text, address, from, barcode, image, line or box");
    const auto* name = type->as_string();
    const TypeKeys* kind = nullptr;
    for (const TypeKeys& k : type_keys()) {
      // A type that is not a string leaves kind null, so it ends in the same refusal as an unknown
      // word.
      if (name != nullptr && name->get() == k.name) kind = &k;
    }
    if (kind == nullptr) {
      return fault(*type, "type",
                   "must be \"text\", \"address\", \"from\", \"barcode\", \"image\", "
                   "\"line\" or \"box\"");
    }
    object.type = kind->type;
    // toml++ keeps a table's keys sorted, so of two unknown keys the one named is the first by
    // name, not by line.
    for (const auto& [key, node] : table_) {
      const std::string_view k = key.str();
      const bool known = k == "type" || k == "x" || k == "y" || k == "width" || k == "height" ||
                         std::find(kind->keys.begin(), kind->keys.end(), k) != kind->keys.end();
      if (!known) {
        return fault(node, std::string(k),
                     std::string("unknown key for a ") + kind->name + " object");
      }
    }
    // This order is also the index into box_place: 0 x, 1 y, 2 width, 3 height. off_label picks
    // the key to blame by that number.
    const std::array<const char*, 4> sides = {"x", "y", "width", "height"};
    std::array<double*, 4> out = {&object.box.x, &object.box.y, &object.box.width,
                                  &object.box.height};
    for (std::size_t i = 0; i < sides.size(); ++i) {
      if (auto f = length(sides[i], *out[i], object.box_place[i])) return f;
    }
    // A line is exempt since its width and height are offsets to its far end: width 40 with height
    // 0 is a level rule, and negative values run left or up. The other types need a real area to
    // fit things into.
    const bool drawn = object.type != ObjectType::line;
    if (drawn && (object.box.width <= 0 || object.box.height <= 0)) {
      const char* side = object.box.width <= 0 ? "width" : "height";
      // The node is there to dereference, because length() has already refused a missing side.
      return fault(*table_.get(side), side, "must be more than 0");
    }
    switch (object.type) {
      case ObjectType::text:
        if (auto f = text("text", object)) return f;
        // A text object has its template and then the same font keys as address and from, whose
        // text comes from the label instead.
        [[fallthrough]];
      case ObjectType::address:
      case ObjectType::from: return font(object);
      case ObjectType::barcode: return barcode(object);
      case ObjectType::image: return image(object);
      case ObjectType::line:
      case ObjectType::box: return strokes(object);
    }
    return std::nullopt;
  }

 private:
  // For a missing key the callers pass the whole table as the node, so the line named is the
  // object's own.
  std::optional<Fault> fault(const toml::node& node, std::string key, std::string what) const {
    return Fault{line_of(node), std::move(key), std::move(what)};
  }

  // Reads a required length into points. A string brings its own unit and goes through
  // stock::parse_length; a bare number is multiplied by the design's unit, so 0.5 under units =
  // "in" is 36 at 72 points to the inch.
  std::optional<Fault> length(const char* key, double& out, std::optional<Place>& place) const {
    const toml::node* node = table_.get(key);
    if (node == nullptr) return fault(table_, key, "missing");
    place = Place{line_of(*node), key};
    if (const auto* text = node->as_string()) {
      const auto parsed = stock::parse_length(text->get());
      if (!parsed.value) return fault(*node, key, parsed.error);
      out = *parsed.value;
    } else if (const auto number = node->value<double>()) {
      // value<double>() takes integers too, so 12 and 12.0 are the same length. Without units a
      // bare number is refused rather than given a default unit.
      if (!unit_) {
        return fault(*node, key,
                     "a number without its unit needs units = \"mm\" (or \"in\", \"pt\") in the "
                     "design's table, or write it as \"12mm\"");
      }
      out = *number * *unit_;
    } else {
      return fault(*node, key, "must be a length, as 12 or \"12mm\"");
    }
    // TOML can write inf and nan, and nan would pass the size comparison, hence isfinite. Negative
    // lengths within the limit pass here; read(), strokes() and off_label judge them by their use.
    if (!std::isfinite(out) || std::fabs(out) > stock::kLongestLength) {
      return fault(*node, key, "is longer than any label");
    }
    return std::nullopt;
  }

  // Serves both "text" and "data", which share object.text. The template is stored as written, and
  // an empty one is accepted here.
  std::optional<Fault> text(const char* key, DesignObject& object) const {
    const toml::node* node = table_.get(key);
    if (node == nullptr) return fault(table_, key, "missing: a template, as \"{Name}\"");
    const auto* text = node->as_string();
    if (text == nullptr) return fault(*node, key, "must be a template in quotes, as \"{Name}\"");
    object.text = text->get();
    object.text_place = Place{line_of(*node), key};
    return std::nullopt;
  }

  std::optional<Fault> flag(const char* key, bool& out) const {
    const toml::node* node = table_.get(key);
    if (node == nullptr) return std::nullopt;
    const auto value = node->value<bool>();
    // value<bool>() may convert an integer, so is_boolean() is what holds the key to a plain true
    // or false.
    if (!value || !node->is_boolean()) return fault(*node, key, "must be true or false");
    out = *value;
    return std::nullopt;
  }

  std::optional<Fault> font(DesignObject& object) const {
    if (const toml::node* node = table_.get("font")) {
      const auto* family = node->as_string();
      if (family == nullptr || family->get().empty()) {
        return fault(*node, "font", "must be a font family in quotes, as \"DejaVu Sans\"");
      }
      object.font = family->get();
    }
    if (const toml::node* node = table_.get("size")) {
      const auto* text = node->as_string();
      const auto number = node->value<double>();
      if (text != nullptr && text->get() == "fit") {
        // 0 stands for "fit": the painter then starts from the box's height. A written size cannot
        // be 0, as the range begins at 6.
        object.size = 0;
      } else if (text == nullptr && number && *number >= 6 && *number <= 400) {
        object.size = *number;
      } else {
        return fault(*node, "size",
                     "must be a size in points from 6 to 400, or \"fit\" for as large as the box "
                     "takes");
      }
    }
    if (auto f = flag("bold", object.bold)) return f;
    if (auto f = flag("wrap", object.wrap)) return f;
    if (const toml::node* node = table_.get("align")) {
      const auto* text = node->as_string();
      // An align that is not a string becomes empty and so falls through to the refusal.
      const std::string a = text != nullptr ? text->get() : "";
      if (a == "left") {
        object.align = Align::left;
      } else if (a == "centre" || a == "center") {
        object.align = Align::centre;
      } else if (a == "right") {
        object.align = Align::right;
      } else {
        return fault(*node, "align", "must be \"left\", \"centre\" or \"right\"");
      }
    }
    return std::nullopt;
  }

  // Checks only the form of the keys. Whether the data suits the symbology depends on the filled
  // template, so DesignPainter::check decides that for each label.
  std::optional<Fault> barcode(DesignObject& object) const {
    if (auto f = text("data", object)) return f;
    if (const toml::node* node = table_.get("symbology")) {
      const auto* text = node->as_string();
      const auto symbology = text != nullptr ? layouts::symbology_named(text->get()) : std::nullopt;
      if (!symbology)
        return fault(*node, "symbology",
                     "must be \"code128\", \"ean13\", \"upca\", \"code39\", \"gs1-128\", "
                     "\"pdf417\", \"qr\" or \"datamatrix\"");
      object.symbology = *symbology;
    }
    return flag("caption", object.caption);
  }

  std::optional<Fault> image(DesignObject& object) const {
    const toml::node* node = table_.get("file");
    if (node == nullptr) return fault(table_, "file", "missing: a PNG or SVG file");
    const auto* text = node->as_string();
    if (text == nullptr || text->get().empty()) {
      return fault(*node, "file", "must be a file name in quotes, as \"logo.svg\"");
    }
    std::filesystem::path path(text->get());
    // A relative name is taken from the stock file's folder, not the working directory: "logo.svg"
    // in shop/stock.toml is shop/logo.svg. With no folder in the stock path the name is left as it
    // is, which is the same place.
    if (path.is_relative() && !folder_.empty()) path = std::filesystem::path(folder_) / path;
    object.text = path.string();
    object.text_place = Place{line_of(*node), "file"};
    // Loads the image just to learn whether it can be drawn; the painter loads it again from
    // object.text.
    if (const auto why = image_problem(object.text)) return fault(*node, "file", *why);
    return std::nullopt;
  }

  std::optional<Fault> strokes(DesignObject& object) const {
    if (const toml::node* node = table_.get("thickness")) {
      // length() needs somewhere to put the place, but DesignObject keeps none for thickness, so
      // this one is dropped. The design's unit applies to a written thickness, while the default
      // of 0.5 is in points whatever the unit.
      std::optional<Place> place;
      double thickness = 0;
      if (auto f = length("thickness", thickness, place)) return f;
      if (thickness <= 0) return fault(*node, "thickness", "must be more than 0");
      object.thickness = thickness;
    }
    // A line never has this key by now, since the key table lists "fill" for boxes alone.
    return flag("fill", object.filled);
  }

  const toml::table& table_;
  // Points in one of the design's units; empty when the table has no units key.
  std::optional<double> unit_;
  std::string folder_;
};

// DesignPainter's constructor numbers its fields by the same two types. Both must change together,
// or filled text would land in the wrong object.
bool templated(const DesignObject& o) {
  return o.type == ObjectType::text || o.type == ObjectType::barcode;
}

std::string heading(const std::string& name) {
  return "[" + std::string(stock::kDesignsTable) + "." + name + "]";
}

}  // namespace

std::vector<std::string> Design::templates() const {
  std::vector<std::string> out;
  for (const DesignObject& o : objects) {
    if (templated(o)) out.push_back(o.text);
  }
  return out;
}

// Entry i tells where entry i of templates() was written, since both use the same test in the same
// order.
std::vector<std::string> Design::template_places() const {
  std::vector<std::string> out;
  for (const DesignObject& o : objects) {
    if (templated(o)) out.push_back(where(o, o.text_place));
  }
  return out;
}

bool Design::has(ObjectType type) const {
  return std::any_of(objects.begin(), objects.end(),
                     [type](const DesignObject& o) { return o.type == type; });
}

// A place without a line takes the object's, and one without a key leaves that part off, as when
// off_label has no written side to name.
std::string Design::where(const DesignObject& object, const Place& place) const {
  std::string at = stock::printable(file) + ":" +
                   std::to_string(place.line > 0 ? place.line : object.line) + ": " +
                   heading(name) + " object " + std::to_string(object.number);
  if (!place.key.empty()) at += ", key " + place.key;
  return at;
}

// Each early return leaves design empty and refused set; design is filled only after the last
// object has been read.
LoadedDesign load_design(const std::string& path, const std::string& name) {
  LoadedDesign out;
  if (path.empty()) {
    out.refused = "there is no stock file to hold the design " + name;
    return out;
  }
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& error) {
    out.refused = stock::printable(path) + ":" + std::to_string(error.source().begin.line) + ": " +
                  std::string(error.description());
    return out;
  }
  const toml::table* designs = root[stock::kDesignsTable].as_table();
  // as_table() gives null for something absent or of another kind, so a missing designs table, an
  // unknown name and a name that is not a table share the refusal below.
  const toml::table* table = designs != nullptr ? (*designs)[name].as_table() : nullptr;
  if (table == nullptr) {
    std::string known;
    for (const std::string& other : design_names(path))
      known += (known.empty() ? "" : ", ") + other;
    out.refused = stock::printable(path) + " has no design " + heading(name) +
                  "; --layout takes framed, address, shipping, return or a design of the stock "
                  "file (" +
                  (known.empty() ? std::string("it has none") : known) + ")";
    return out;
  }
  Design design;
  design.name = name;
  design.file = path;
  design.line = line_of(*table);
  // For faults in the design's own table, before there is an object for where() to name. It
  // returns a copy of out, whose design is still empty.
  const auto refuse = [&](int line, const std::string& key, const std::string& what) {
    out.refused = stock::printable(path) + ":" + std::to_string(line) + ": " + heading(name) +
                  (key.empty() ? "" : ", key " + key) + ": " + what;
    return out;
  };
  std::optional<double> unit;
  for (const auto& [key, node] : *table) {
    const std::string k(key.str());
    if (k != "units" && k != "object") {
      return refuse(line_of(node), k,
                    "unknown key (units, and [[" + std::string(stock::kDesignsTable) + "." + name +
                        ".object]] tables)");
    }
  }
  if (const toml::node* node = table->get("units")) {
    const auto* text = node->as_string();
    const std::string u = text != nullptr ? text->get() : "";
    if (u == "mm") {
      unit = stock::kPointsPerMm;
    } else if (u == "in") {
      unit = stock::kPointsPerInch;
    } else if (u == "pt") {
      unit = 1.0;
    } else {
      return refuse(line_of(*node), "units", "must be \"mm\", \"in\" or \"pt\"");
    }
  }
  const toml::node* objects = table->get("object");
  const toml::array* list = objects != nullptr ? objects->as_array() : nullptr;
  // Single brackets, [design.tag.object], make a table instead of an array and are refused at that
  // line; with no object key at all the design's line is given.
  if (list == nullptr || list->empty()) {
    return refuse(objects != nullptr ? line_of(*objects) : design.line, "object",
                  "a design places at least one object, each a [[" +
                      std::string(stock::kDesignsTable) + "." + name + ".object]] table");
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  for (const toml::node& node : *list) {
    DesignObject object;
    // Number and line are set before the reading because where() needs them if the reading fails.
    // The number is one more than the objects already kept.
    object.number = static_cast<int>(design.objects.size()) + 1;
    object.line = line_of(node);
    const toml::table* fields = node.as_table();
    if (fields == nullptr) return refuse(object.line, "object", "each object is a table of keys");
    if (const auto fault = ObjectReader(*fields, unit, folder).read(object)) {
      out.refused = design.where(object, Place{fault->line, fault->key}) + ": " + fault->what;
      return out;
    }
    design.objects.push_back(std::move(object));
  }
  out.design = std::move(design);
  return out;
}

// A missing or unparsable file gives an empty list without a word; load_design is the one that
// reports a syntax fault. The names come in toml++'s sorted key order.
std::vector<std::string> design_names(const std::string& path) {
  std::vector<std::string> names;
  if (path.empty() || !std::filesystem::is_regular_file(path)) return names;
  try {
    const toml::table root = toml::parse_file(path);
    if (const toml::table* designs = root[stock::kDesignsTable].as_table()) {
      for (const auto& [key, node] : *designs) names.emplace_back(key.str());
    }
  } catch (const toml::parse_error&) {
  }
  return names;
}

std::optional<std::string> off_label(const Design& design, const stock::Stock& stock) {
  const double w = stock.label.width;
  const double h = stock.label.height;
  // Converted lengths are rounded: x = 3 and width = 47 in mm may add up to a hair more than a 50
  // mm label, and must still pass.
  constexpr double kSlack = 0.01;  // a hundredth of a point of rounding
  for (const DesignObject& o : design.objects) {
    // A line may run backwards, so the ends are sorted first: x = 40 with width = -30 covers 10 to
    // 40.
    const double x0 = std::min(o.box.x, o.box.x + o.box.width);
    const double x1 = std::max(o.box.x, o.box.x + o.box.width);
    const double y0 = std::min(o.box.y, o.box.y + o.box.height);
    const double y1 = std::max(o.box.y, o.box.y + o.box.height);
    // Blames the key as written: x or y for a start off the label, width or height for an end past
    // it.
    const auto at = [&](int side) {
      const Place place = o.box_place[side].value_or(Place{o.line, {}});
      return design.where(o, place) + ": ";
    };
    const std::string label = "the " + stock::format_length(w) + " x " + stock::format_length(h) +
                              " label of stock " + stock.name;
    if (x0 < -kSlack) return at(0) + "the object starts left of " + label;
    if (y0 < -kSlack) return at(1) + "the object starts above " + label;
    if (x1 > w + kSlack) {
      return at(2) + "the object ends at " + stock::format_length(x1) + " across, past " + label;
    }
    if (y1 > h + kSlack) {
      return at(3) + "the object ends at " + stock::format_length(y1) + " down, past " + label;
    }
  }
  return std::nullopt;
}

}  // namespace tagsmith::designs
