#pragma once
// The languages of label printers: each label a format of its own that
// sets the label's size in the language's commands, draws the label as one
// graphic at the printer's dots, and prints it as many times as asked.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "raster/bitmap.hpp"

namespace raster {

enum class Language { zpl, epl, tspl };

// "zpl", "epl", "tspl" in any case.
std::optional<Language> language_named(std::string_view name);
// As it is told to people: "ZPL", "EPL", "TSPL".
const char* language_title(Language language);
// As options and settings take it: "zpl".
const char* language_keyword(Language language);

// The resolutions thermal print heads have.
inline constexpr int kDefaultDpi = 203;
bool is_head_dpi(int dpi);

// One label: the bitmap printed `copies` times, at `dpi`.
std::string zpl_label(const Bitmap& label, int dpi, int copies);
std::string epl_label(const Bitmap& label, int dpi, int copies);
std::string tspl_label(const Bitmap& label, int dpi, int copies);
std::string encode_label(Language language, const Bitmap& label, int dpi, int copies);

// Labels as they come, each written as soon as the next differs from it:
// the same label twice or more in a row is one format with its count.
class LabelWriter {
 public:
  using Out = std::function<void(std::string_view)>;
  LabelWriter(Language language, int dpi, Out out)
      : language_(language), dpi_(dpi), out_(std::move(out)) {}

  // A label `width` x `height` points large, drawn by paint.
  void label(double width, double height, const Paint& paint);
  void label(Bitmap bitmap);
  // Writes the last label held.
  void finish();
  int labels() const { return labels_; }

 private:
  Language language_;
  int dpi_;
  Out out_;
  Rasteriser rasteriser_;
  Bitmap held_;
  Bitmap next_;  // the label being drawn
  int copies_ = 0;
  int labels_ = 0;
};

}  // namespace raster
