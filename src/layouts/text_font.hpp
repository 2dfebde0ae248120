#pragma once
// The text of the layouts in DejaVu Sans, and what it lacks (CJK) in the
// first font fontconfig offers with it, as the framed label's picture
// does: measured and drawn a run of one face at a time.
#include <cairo.h>

#include <array>
#include <string>

#include "render/fallback_fonts.hpp"

namespace tagsmith::layouts {

class TextFont {
 public:
  TextFont();
  // Another family (a design's), bold or not; what it lacks comes from the
  // fonts fontconfig offers after it.
  TextFont(const std::string& family, bool bold);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;
  // Makes DejaVu Sans the face of `cr`, with metrics unhinted.
  static void select(cairo_t* cr);
  // The same with this font's family and weight, its face and options
  // made once: for every label of a run.
  void use(cairo_t* cr) const;
  // The advance of `text` (UTF-8) at the font size of `cr`.
  double advance(cairo_t* cr, const std::string& text);
  // Shows `text` at the current point, which moves past it.
  void show(cairo_t* cr, const std::string& text);

 private:
  // Calls `run(face, piece)` for each piece of one face, in order; the face
  // is null for DejaVu Sans's own.
  template <typename Run>
  void each_run(const std::string& text, Run run);
  std::string family_;
  bool bold_ = false;
  render::FallbackFonts fallback_;
  cairo_font_face_t* face_;
  cairo_font_options_t* options_;
  // The advance of each ASCII character at size 1, measured when first
  // needed (< 0: not yet): the toy font has no kerning, so a plain line's
  // advance is their sum, and a batch of addresses is measured without
  // cairo laying out every line twice.
  std::array<double, 128> ascii_advances_;
  cairo_font_face_t* measured_face_ = nullptr;  // the face they are of
};

}  // namespace tagsmith::layouts
