/*
 * Sorts the installed fonts once by closeness to the family name, then answers each lookup by
 * walking that list from the front. The list is built on the first lookup and shared by the later
 * ones; faces made from it are kept by list place, so a font is prepared for cairo once.
 */
#include "render/fallback_fonts.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

namespace render {

struct FallbackFonts::Fonts {
  FcPattern* pattern = nullptr;
  FcFontSet* set = nullptr;
  ~Fonts() {
    if (set != nullptr) FcFontSetDestroy(set);
    if (pattern != nullptr) FcPatternDestroy(pattern);
  }
  bool has(int i, char32_t ch) const {
    FcCharSet* chars = nullptr;
    // The character set still belongs to the pattern, so it is not destroyed here.
    return FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch &&
           FcCharSetHasChar(chars, static_cast<FcChar32>(ch)) != 0;
  }
};

FallbackFonts::FallbackFonts(const char* family) : family_(family) {}

FallbackFonts::Fonts& FallbackFonts::fonts() const {
  if (fonts_) return *fonts_;
  // Stored before anything can fail: a failed parse leaves `set` null, later calls do not retry,
  // and each lookup tests for it.
  fonts_ = std::make_unique<Fonts>();
  fonts_->pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family_.c_str()));
  if (fonts_->pattern == nullptr) return *fonts_;
  FcConfigSubstitute(nullptr, fonts_->pattern, FcMatchPattern);
  FcDefaultSubstitute(fonts_->pattern);
  FcResult result = FcResultNoMatch;
  // FcTrue drops fonts that add no characters to those sorted before them.
  fonts_->set = FcFontSort(nullptr, fonts_->pattern, FcTrue, nullptr, &result);
  return *fonts_;
}

FallbackFonts::~FallbackFonts() {
  for (auto& [index, face] : faces_) cairo_font_face_destroy(face);
}

bool FallbackFonts::first_has(char32_t ch) const {
  const Fonts& f = fonts();
  return f.set != nullptr && f.set->nfont > 0 && f.has(0, ch);
}

bool FallbackFonts::any_has(char32_t ch) const {
  const Fonts& f = fonts();
  if (f.set == nullptr) return false;
  for (int i = 0; i < f.set->nfont; ++i) {
    if (f.has(i, ch)) return true;
  }
  return false;
}

// The returned face stays owned by this object, so a caller that outlives it must take its own
// reference.
cairo_font_face_t* FallbackFonts::face_for(char32_t ch) {
  const Fonts& f = fonts();
  if (f.set == nullptr) return nullptr;
  for (int i = 0; i < f.set->nfont; ++i) {
    if (!f.has(i, ch)) continue;
    const auto found = faces_.find(i);
    if (found != faces_.end()) return found->second;
    FcPattern* ready = FcFontRenderPrepare(nullptr, f.pattern, f.set->fonts[i]);
    if (ready == nullptr) return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(ready);
    FcPatternDestroy(ready);  // the face holds its own reference
    faces_.emplace(i, face);
    return face;
  }
  return nullptr;
}

}  // namespace render
