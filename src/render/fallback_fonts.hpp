#pragma once
// Fonts for the characters the label's own font lacks, as fontconfig
// orders them after it: Latin, Greek and Cyrillic come from DejaVu Sans
// Mono itself, CJK from whichever font has it (Noto CJK, where installed).
#include <cairo.h>

#include <map>
#include <memory>
#include <string>

namespace render {

class FallbackFonts {
 public:
  // fontconfig is asked only when a character is first looked up.
  explicit FallbackFonts(const char* family);
  ~FallbackFonts();
  FallbackFonts(const FallbackFonts&) = delete;
  FallbackFonts& operator=(const FallbackFonts&) = delete;

  // True when the family's own font has the character.
  bool first_has(char32_t ch) const;
  // The face of the first font fontconfig offers with the character; null
  // when none has it.
  cairo_font_face_t* face_for(char32_t ch);
  // True when any of the fonts has the character: without one it is drawn
  // as an empty box.
  bool any_has(char32_t ch) const;

 private:
  struct Fonts;
  Fonts& fonts() const;

  std::string family_;
  mutable std::unique_ptr<Fonts> fonts_;
  std::map<int, cairo_font_face_t*> faces_;  // by the font's place in the list
};

}  // namespace render
