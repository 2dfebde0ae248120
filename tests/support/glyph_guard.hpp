#pragma once
#include "print/glyphs.hpp"

namespace testing_support {

// Selects a frame glyph set for one test and puts the previous one back.
class GlyphGuard {
 public:
  explicit GlyphGuard(const tagsmith::GlyphSet& glyphs) : previous_(tagsmith::frame_glyphs()) {
    tagsmith::select_glyphs(glyphs);
  }
  ~GlyphGuard() { tagsmith::select_glyphs(previous_); }
  GlyphGuard(const GlyphGuard&) = delete;
  GlyphGuard& operator=(const GlyphGuard&) = delete;

 private:
  const tagsmith::GlyphSet& previous_;
};

}  // namespace testing_support
