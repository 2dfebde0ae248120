/*
 * Measures and draws UTF-8 text through cairo, taking characters that the chosen family lacks from
 * fallback faces. Measuring and drawing share one splitter, which cuts the text into pieces of a
 * single face, so a line is drawn from the same pieces it was measured in. The caller sets the
 * main font and size on the context first; a piece handed over with a null face uses whatever is
 * set there.
 */
#include "tagsmith/layouts/text_font.hpp"

#include <algorithm>

#include "book/unicode_text.hpp"
#include "text/cp437.hpp"

namespace tagsmith::layouts {
namespace {

constexpr const char* kFont = "DejaVu Sans";

void select_face(cairo_t* cr, const char* family, bool bold) {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = cairo_font_options_create();
  // Unhinted metrics let advances scale with the text size instead of snapping to whole pixels.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

}  // namespace

TextFont::TextFont() : family_(kFont), fallback_(kFont) {}

TextFont::TextFont(const std::string& family, bool bold)
    : family_(family), bold_(bold), fallback_(family_.c_str()) {}

void TextFont::select(cairo_t* cr) { select_face(cr, kFont, false); }

void TextFont::use(cairo_t* cr) const { select_face(cr, family_.c_str(), bold_); }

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
    cairo_font_face_t* wanted = fallback_.first_has(ch) ? nullptr : fallback_.face_for(ch);
    // A change of face closes the piece gathered so far: "ab" in the main font and then a fallback
    // character give two runs.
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
  double width = 0;
  each_run(text, [cr, &width](cairo_font_face_t* face, const std::string& piece) {
    // Save and restore keep a fallback face from leaking into the next piece.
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
  each_run(text, [cr](cairo_font_face_t* face, const std::string& piece) {
    // The current point is the path's, kept across save and restore.
    cairo_save(cr);
    if (face != nullptr) cairo_set_font_face(cr, face);
    cairo_show_text(cr, piece.c_str());
    cairo_restore(cr);
  });
}

}  // namespace tagsmith::layouts
