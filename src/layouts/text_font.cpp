/*
 * Measures and shows text that may need more than one font. Text is split into runs of one face,
 * where a null face means the one already set on the context, so use() or select() comes before
 * advance() and show(). Both walk the same runs, which keeps a measured width in step with what is
 * drawn. Plain ASCII is usually measured from a table of advances kept between calls.
 */
#include "layouts/text_font.hpp"

#include <algorithm>

#include "text/cp437.hpp"
#include "unicode/unicode_text.hpp"

namespace tagsmith::layouts {
namespace {

constexpr const char* kFont = "DejaVu Sans";

cairo_font_face_t* face_of(const std::string& family, bool bold) {
  return cairo_toy_font_face_create(family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                    bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// With metrics hinted, cairo rounds advances to whole device units, and an advance taken at size 1
// could not be scaled up. The caller destroys the options.
cairo_font_options_t* unhinted() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

}  // namespace

TextFont::TextFont() : TextFont(kFont, false) {}

// The fallback and the face are built from family_ and bold_, so those two must stay declared
// first.
TextFont::TextFont(const std::string& family, bool bold)
    : family_(family),
      bold_(bold),
      fallback_(family_.c_str()),
      face_(face_of(family_, bold_)),
      options_(unhinted()) {
  ascii_advances_.fill(-1);
}

TextFont::~TextFont() {
  cairo_font_options_destroy(options_);
  cairo_font_face_destroy(face_);
}

void TextFont::select(cairo_t* cr) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = unhinted();
  cairo_set_font_options(cr, options);
  // The context has its own copy by now.
  cairo_font_options_destroy(options);
}

void TextFont::use(cairo_t* cr) const {
  cairo_set_font_face(cr, face_);
  cairo_set_font_options(cr, options_);
}

template <typename Run>
void TextFont::each_run(const std::string& text, Run run) {
  // Plain ASCII, as most addresses are, is DejaVu Sans's alone.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    run(nullptr, text);
    return;
  }
  cairo_font_face_t* face = nullptr;
  std::string piece;
  for (const char32_t ch : book::code_points(text)) {
    // If the family lacks 東, "A東B" makes three runs: "A" with null, "東" with the fallback face,
    // "B" with null.
    cairo_font_face_t* wanted = fallback_.first_has(ch) ? nullptr : fallback_.face_for(ch);
    if (wanted != face && !piece.empty()) {
      run(face, piece);
      piece.clear();
    }
    face = wanted;
    conio::append_utf8(piece, ch);
  }
  if (!piece.empty()) run(face, piece);
}

double TextFont::advance(cairo_t* cr, const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  cairo_matrix_t size;
  cairo_get_font_matrix(cr, &size);
  // Multiplying by the size holds only for an upright, evenly scaled font matrix; a slanted or
  // stretched one is measured whole below.
  if (ascii && size.xy == 0 && size.yx == 0 && size.xx == size.yy) {
    // The advances are of one face: another's are measured afresh.
    if (cairo_font_face_t* face = cairo_get_font_face(cr); face != measured_face_) {
      ascii_advances_.fill(-1);
      measured_face_ = face;
    }
    double width = 0;
    for (const char c : text) {
      // The ASCII test above keeps the index under 128.
      double& unit = ascii_advances_[static_cast<unsigned char>(c)];
      if (unit < 0) {
        const char one[2] = {c, '\0'};
        cairo_save(cr);
        // Size 1 makes the stored value a factor: 0.6 at size 1 gives 6 at size 10. The restore
        // brings back the caller's size.
        cairo_set_font_size(cr, 1);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, one, &extents);
        cairo_restore(cr);
        unit = extents.x_advance;
      }
      width += unit;
    }
    return width * size.xx;
  }
  double width = 0;
  each_run(text, [cr, &width](cairo_font_face_t* face, const std::string& piece) {
    // The save and restore keep a fallback face from reaching the next run, whose null face relies
    // on the context's own.
    cairo_save(cr);
    if (face != nullptr) cairo_set_font_face(cr, face);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, piece.c_str(), &extents);
    cairo_restore(cr);
    width += extents.x_advance;
  });
  return width;
}

void TextFont::show(cairo_t* cr, const std::string& text) {
  // Showing a piece moves the current point to its end, where the next piece starts.
  each_run(text, [cr](cairo_font_face_t* face, const std::string& piece) {
    if (face == nullptr) {  // the run's own face, as most lines are wholly
      cairo_show_text(cr, piece.c_str());
      return;
    }
    // The current point is the path's, kept across save and restore.
    cairo_save(cr);
    if (face != nullptr) cairo_set_font_face(cr, face);
    cairo_show_text(cr, piece.c_str());
    cairo_restore(cr);
  });
}

}  // namespace tagsmith::layouts
