/*
 * Picks the encoder for a printer language and folds runs of equal labels into one format with a
 * count. LabelWriter holds the latest distinct bitmap in held_ and its count in copies_; a label
 * that differs, or finish(), sends the held one through encode_label to out_. The caller must end
 * with finish(), since nothing else writes the last label.
 */
#include "raster/languages.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace raster {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<Language> language_named(std::string_view name) {
  for (const Language l : {Language::zpl, Language::epl, Language::tspl}) {
    if (same_letters(name, language_keyword(l))) return l;
  }
  return std::nullopt;
}

const char* language_title(Language language) {
  switch (language) {
    case Language::epl: return "EPL";
    case Language::tspl: return "TSPL";
    case Language::zpl: break;
  }
  return "ZPL";
}

const char* language_keyword(Language language) {
  switch (language) {
    case Language::epl: return "epl";
    case Language::tspl: return "tspl";
    case Language::zpl: break;
  }
  return "zpl";
}

bool is_head_dpi(int dpi) { return dpi == 203 || dpi == 300 || dpi == 600; }

std::string encode_label(Language language, const Bitmap& label, int dpi, int copies) {
  switch (language) {
    case Language::epl: return epl_label(label, dpi, copies);
    case Language::tspl: return tspl_label(label, dpi, copies);
    case Language::zpl: break;
  }
  return zpl_label(label, dpi, copies);
}

void LabelWriter::label(double width, double height, const Paint& paint) {
  // Drawn into the dots of the label before last, not into new memory.
  rasteriser_.draw(width, height, dpi_, paint, next_);
  ++labels_;
  // A copies_ of 0 means nothing is held. Labels A, A, B and then finish() write A with a count of
  // 2 and B with 1, while labels() gives 3.
  if (copies_ > 0 && next_ == held_) {
    ++copies_;
    return;
  }
  finish();
  // Only after finish(), which encodes held_; the swap leaves the old label's memory in next_ for
  // the next drawing.
  std::swap(held_, next_);
  copies_ = 1;
}

void LabelWriter::label(Bitmap bitmap) {
  ++labels_;
  if (copies_ > 0 && bitmap == held_) {
    ++copies_;
    return;
  }
  finish();
  held_ = std::move(bitmap);
  copies_ = 1;
}

void LabelWriter::finish() {
  if (copies_ == 0) return;
  out_(encode_label(language_, held_, dpi_, copies_));
  copies_ = 0;
}

}  // namespace raster
