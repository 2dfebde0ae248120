/*
 * Checks whether a label's filled text and barcodes fit a design's objects, and draws them. The
 * constructor makes one Part for each object, with the font or image it needs and its index into
 * DesignLabel::fields. check() measures on a private surface and returns the first refusal; draw()
 * goes through the same Part methods on the caller's context. draw() reports nothing and leaves
 * out a barcode it cannot encode or fit, so check() should come first. Parts refer to the objects
 * of the Design passed in, which must outlive the painter unchanged.
 */
#include "designs/design_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layouts/barcode.hpp"
#include "layouts/text_layout.hpp"

namespace tagsmith::designs {
namespace {

// As the layouts space their lines: baseline to baseline, in text sizes.
constexpr double kLeading = 1.2;
// The same ceiling the design file sets for a written size. A box 600 high would allow 600 / 1.2 =
// 500, so the fit starts from 400.
constexpr double kLargestFit = 400;
// A linear barcode's data under it.
constexpr double kCaption = 8;

// Drops lines that are empty or only spaces, so a field left blank in a template closes up:
// "A\n\nB" gives two lines. Kept lines keep their blanks.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string points(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f pt", size);
  return text;
}

}  // namespace

// Holds what one object needs beyond its description, so that check() and draw() get the same
// lines, caption room and text size from one place.
struct DesignPainter::Part {
  const DesignObject& object;
  int field = -1;  // its template's place in DesignLabel::fields
  std::unique_ptr<layouts::TextFont> font;
  std::unique_ptr<Image> image;
  explicit Part(const DesignObject& o) : object(o) {}

  std::vector<std::string> lines(const DesignLabel& label) const {
    switch (object.type) {
      case ObjectType::address: return label.address.lines;
      case ObjectType::from: return label.from;
      default: break;
    }
    // An object with no field, or a label with too few fields, gives no lines instead of reading
    // past the end.
    if (field < 0 || static_cast<std::size_t>(field) >= label.fields.size()) return {};
    return split_lines(label.fields[static_cast<std::size_t>(field)]);
  }

  std::string data(const DesignLabel& label) const {
    if (field < 0 || static_cast<std::size_t>(field) >= label.fields.size()) return {};
    return label.fields[static_cast<std::size_t>(field)];
  }

  // Height kept free under the bars: 8 * 1.2 = 9.6 points for a linear symbol with a caption,
  // otherwise none.
  double caption_room(const layouts::Symbol& symbol) const {
    return object.caption && symbol.linear ? kCaption * kLeading : 0;
  }

  // The lines set in the box with this object's font.
  layouts::SetText set(cairo_t* cr, const std::vector<std::string>& lines) const {
    font->use(cr);
    // Measures at size 1, so a width at another size is a plain product: an advance of 5.2 is 52
    // points wide at size 10.
    const layouts::Measure measure = [cr, this](const std::string& text) {
      cairo_set_font_size(cr, 1);
      return font->advance(cr, text);
    };
    const double start =
        object.size > 0 ? object.size : std::min(object.box.height / kLeading, kLargestFit);
    // No lines at all also go this way, which keeps the division by their number below from
    // meeting zero.
    if (object.wrap || lines.empty()) {
      return layouts::set_text(lines, object.box.width, object.box.height, start, measure);
    }
    // Unwrapped: as large as the widest line and the lines' number let it be.
    layouts::SetText set;
    set.lines = lines;
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, measure(line));
    // Two lines with a widest advance of 10 in a 120 x 24 box: the start is 20, the height allows
    // 24 / 2.4 = 10 and the width 120 / 10 = 12, so the size is 10. A written size is thus an
    // upper bound here.
    set.size = std::min(start, object.box.height / (static_cast<double>(lines.size()) * kLeading));
    if (widest > 0) set.size = std::min(set.size, object.box.width / widest);
    if (set.size < layouts::kSmallestText) {
      // Stays 0 when the lines are too many for the height; otherwise it ends at the last line too
      // wide even at the smallest size.
      set.unfit = 0;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (measure(lines[k]) * layouts::kSmallestText > object.box.width) set.unfit = k;
      }
    }
    return set;
  }
};

DesignPainter::DesignPainter(const Design& design)
    : design_(design),
      measure_surface_(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)),
      measure_(cairo_create(measure_surface_)) {
  int field = 0;
  for (const DesignObject& object : design.objects) {
    auto part = std::make_unique<Part>(object);
    switch (object.type) {
      case ObjectType::text:
      // Numbered in the order of Design::templates(), so DesignLabel::fields must be filled in
      // that order.
      case ObjectType::barcode: part->field = field++; break;
      default: break;
    }
    // A barcode needs a font for its caption.
    if (object.type == ObjectType::text || object.type == ObjectType::address ||
        object.type == ObjectType::from || object.type == ObjectType::barcode) {
      part->font = std::make_unique<layouts::TextFont>(object.font, object.bold);
    }
    if (object.type == ObjectType::image) {
      std::string why;
      // The reason is dropped: load_design has already refused an image it could not read, and
      // draw() skips one that fails now.
      part->image = Image::load(object.text, why);
    }
    parts_.push_back(std::move(part));
  }
}

DesignPainter::~DesignPainter() {
  cairo_destroy(measure_);
  cairo_surface_destroy(measure_surface_);
}

std::optional<std::string> DesignPainter::check(const DesignLabel& label) {
  for (const auto& part : parts_) {
    const DesignObject& o = part->object;
    const std::string at =
        label.where + ": " +
        design_.where(o, o.type == ObjectType::text || o.type == ObjectType::barcode
                             ? o.text_place
                             : Place{o.line, {}});
    if (o.type == ObjectType::barcode) {
      const std::string data = part->data(label);
      if (data.empty()) return at + ": the barcode's data is empty";
      const layouts::Encoded encoded = layouts::encode(o.symbology, data);
      if (!encoded.symbol) return at + ": " + encoded.refused;
      // Must take off the same caption room as draw(), or a symbol passed here could be missing
      // from the print.
      if (!layouts::fit_symbol(*encoded.symbol, o.box.width,
                               o.box.height - part->caption_room(*encoded.symbol))) {
        const layouts::Room room = layouts::smallest_room(*encoded.symbol);
        char text[200];
        std::snprintf(text, sizeof text,
                      ": the %s barcode of \"%s\" needs %.1f x %.1f mm at its smallest scannable "
                      "size, more than its box",
                      layouts::symbology_name(o.symbology), data.c_str(), room.width * 25.4 / 72,
                      room.height * 25.4 / 72);
        return at + text;
      }
      continue;
    }
    if (!part->font) continue;
    const std::vector<std::string> lines = part->lines(label);
    const layouts::SetText set = part->set(measure_, lines);
    if (set.unfit) {
      const std::size_t k = *set.unfit;
      std::string line;
      // numbers runs alongside the address lines; a line beyond its end is told without a number.
      if (o.type == ObjectType::address && k < label.address.numbers.size()) {
        line = label.templated ? " (--line" : " (line";
        line += std::to_string(label.address.numbers[k]);
        line += ')';
      }
      std::string told = at + ": \"" + lines[k] + "\"";
      told += line;
      told += " does not fit the object's box even at " + points(layouts::kSmallestText) +
              ", the smallest that reads";
      return told;
    }
  }
  return std::nullopt;
}

void DesignPainter::draw(cairo_t* cr, const DesignLabel& label, const stock::Rect& cell) {
  cairo_save(cr);
  cairo_translate(cr, cell.x, cell.y);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Objects are painted in file order, so a later one covers an earlier one.
  for (const auto& part : parts_) {
    const DesignObject& o = part->object;
    const stock::Rect& b = o.box;
    switch (o.type) {
      case ObjectType::image:
        if (part->image) part->image->draw(cr, b);
        break;
      case ObjectType::line:
        cairo_set_line_width(cr, o.thickness);
        cairo_move_to(cr, b.x, b.y);
        cairo_line_to(cr, b.x + b.width, b.y + b.height);
        cairo_stroke(cr);
        break;
      case ObjectType::box:
        if (o.filled) {
          cairo_rectangle(cr, b.x, b.y, b.width, b.height);
          cairo_fill(cr);
        } else {
          // The stroke is moved in by half its width to keep its outer edge on the box: 0.5 thick
          // on 40 x 20 draws a 39.5 x 19.5 rectangle at 0.25. The cap at half a side keeps that
          // rectangle from turning negative.
          const double t = std::min({o.thickness, b.width / 2, b.height / 2});
          cairo_set_line_width(cr, t);
          cairo_rectangle(cr, b.x + t / 2, b.y + t / 2, b.width - t, b.height - t);
          cairo_stroke(cr);
        }
        break;
      case ObjectType::barcode: {
        const layouts::Encoded encoded = layouts::encode(o.symbology, part->data(label));
        if (!encoded.symbol) break;
        const layouts::Symbol& symbol = *encoded.symbol;
        const double caption = part->caption_room(symbol);
        const auto fitted = layouts::fit_symbol(symbol, b.width, b.height - caption);
        if (!fitted) break;
        const double w = symbol.width * fitted->module;
        layouts::draw_symbol(cr, symbol, *fitted, b.x + (b.width - w) / 2, b.y);
        if (caption > 0) {
          part->font->use(cr);
          cairo_set_font_size(cr, 1);
          const double advance = part->font->advance(cr, symbol.data);
          // Shrinks a caption wider than the box: an advance of 12 in 60 points gives size 5
          // instead of 8. The tiny floor avoids dividing by zero.
          const double size = std::min(kCaption, b.width / std::max(advance, 1e-9));
          cairo_set_font_size(cr, size);
          cairo_font_extents_t extents;
          cairo_font_extents(cr, &extents);
          cairo_move_to(cr, b.x + (b.width - advance * size) / 2,
                        b.y + fitted->bar_height + extents.ascent);
          part->font->show(cr, symbol.data);
        }
        break;
      }
      case ObjectType::text:
      case ObjectType::address:
      case ObjectType::from: {
        const layouts::SetText set = part->set(cr, part->lines(label));
        part->font->use(cr);
        cairo_set_font_size(cr, set.size);
        cairo_font_extents_t extents;
        cairo_font_extents(cr, &extents);
        // Centres the font's own height in the line's pitch. At size 10 the pitch is 12; with
        // ascent 9 and descent 2 the first baseline lies 9.5 below the box's top.
        double baseline =
            b.y + extents.ascent + (set.size * kLeading - extents.ascent - extents.descent) / 2;
        for (const std::string& line : set.lines) {
          // Back to size 1 to measure, then to the set size before showing; without the second
          // call the line would print one point high.
          cairo_set_font_size(cr, 1);
          const double width = part->font->advance(cr, line) * set.size;
          cairo_set_font_size(cr, set.size);
          double x = b.x;
          if (o.align == Align::centre) x += (b.width - width) / 2;
          if (o.align == Align::right) x += b.width - width;
          cairo_move_to(cr, x, baseline);
          part->font->show(cr, line);
          baseline += set.size * kLeading;
        }
        break;
      }
    }
  }
  cairo_restore(cr);
}

}  // namespace tagsmith::designs
