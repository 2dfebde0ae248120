/*
 * Compares a page in points with the paper sizes a destination reports, and words a refusal when
 * none fits. sizes_taken merges the numeric sizes with those parsed out of media names into ranges
 * in hundredths of a millimetre, and paper_refusal converts the page to the same unit and tries
 * each range. An empty size list lets the page through.
 */
#include "print/paper_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/decimal.hpp"

namespace tagsmith {
namespace {

// A page matches a size within a millimetre: figures are rounded.
constexpr int kTolerance = 100;

// The size at the end of a PWG self-describing name: "na_letter_8.5x11in",
// "iso_a4_210x297mm", "oe_4x6-label_4x6in".
std::optional<std::pair<int, int>> pwg_size(const std::string& name) {
  // The size follows the last underscore, since names hold earlier ones: "na_letter_8.5x11in"
  // leaves "8.5x11in", which becomes 21590 by 27940.
  const std::size_t last = name.rfind('_');
  if (last == std::string::npos) return std::nullopt;
  std::string dims = name.substr(last + 1);
  double scale = 0;
  if (dims.ends_with("in")) scale = 2540;
  if (dims.ends_with("mm")) scale = 100;
  if (scale == 0) return std::nullopt;
  dims.resize(dims.size() - 2);
  const std::size_t x = dims.find('x');
  if (x == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const std::string w_text = dims.substr(0, x);
  const std::string h_text = dims.substr(x + 1);
  const double w = std::strtod(w_text.c_str(), &end);
  // strtod leaves end on the terminator for an empty string too, so emptiness needs its own test
  // beside the trailing-text one.
  if (w_text.empty() || *end != '\0') return std::nullopt;
  const double h = std::strtod(h_text.c_str(), &end);
  if (h_text.empty() || *end != '\0' || w <= 0 || h <= 0) return std::nullopt;
  return std::pair{static_cast<int>(std::lround(w * scale)),
                   static_cast<int>(std::lround(h * scale))};
}

// The slack is inclusive on both sides: a 21600 wide page fits a 21590 size, and anything up to
// 21690 does.
bool fits(const MediaSize& size, int w, int h) {
  return w >= size.width_min - kTolerance && w <= size.width_max + kTolerance &&
         h >= size.height_min - kTolerance && h <= size.height_max + kTolerance;
}

// In inches where the size is a whole hundredth of an inch, else in mm.
std::string pair_text(int w, int h) {
  // 127 is a twentieth of an inch here. Letter, 21590 x 27940, divides evenly and reads "8.5 x 11
  // in"; A4's 21000 leaves 45, so it reads "210 x 297 mm".
  const bool inches = w % 127 == 0 && h % 127 == 0;
  if (inches)
    return text::short_decimal(w / 2540.0) + " x " + text::short_decimal(h / 2540.0) + " in";
  return text::short_decimal(w / 100.0) + " x " + text::short_decimal(h / 100.0) + " mm";
}

}  // namespace

std::string size_text(const MediaSize& size) {
  if (size.width_min == size.width_max && size.height_min == size.height_max) {
    return pair_text(size.width_min, size.height_min);
  }
  // Each end picks its own unit, so one range can mix inches and millimetres.
  return pair_text(size.width_min, size.height_min) + " to " +
         pair_text(size.width_max, size.height_max);
}

std::vector<MediaSize> sizes_taken(const DestinationFacts& facts) {
  std::vector<MediaSize> sizes = facts.sizes;
  std::optional<std::pair<int, int>> custom_min, custom_max;
  for (const std::string& name : facts.media) {
    const auto size = pwg_size(name);
    if (!size) continue;
    // The custom bounds are caught before the general case, or each would also be listed as a
    // fixed size of its own.
    if (name.rfind("custom_min_", 0) == 0) {
      custom_min = size;
    } else if (name.rfind("custom_max_", 0) == 0) {
      custom_max = size;
    } else {
      sizes.push_back({size->first, size->first, size->second, size->second});
    }
  }
  // A lone bound gives no range and is dropped.
  if (custom_min && custom_max) {
    sizes.push_back({custom_min->first, custom_max->first, custom_min->second, custom_max->second});
  }
  // Each size once, in the order first told.
  std::vector<MediaSize> once;
  for (const MediaSize& s : sizes) {
    // Two entries are the same size when all four bounds differ by less than a millimetre, so
    // rounded repeats from different sources collapse into the first.
    const bool seen = std::ranges::any_of(once, [&s](const MediaSize& o) {
      return std::abs(o.width_min - s.width_min) < kTolerance &&
             std::abs(o.width_max - s.width_max) < kTolerance &&
             std::abs(o.height_min - s.height_min) < kTolerance &&
             std::abs(o.height_max - s.height_max) < kTolerance;
    });
    if (!seen) once.push_back(s);
  }
  return once;
}

std::optional<std::string> paper_refusal(const DestinationFacts& facts, const PageToCheck& page) {
  const std::vector<MediaSize> sizes = sizes_taken(facts);
  if (sizes.empty()) return std::nullopt;
  // 72 points make an inch: a 4 x 6 in page, 288 x 432 points, becomes 10160 x 15240.
  const int w = static_cast<int>(std::lround(page.width / 72.0 * 2540));
  const int h = static_cast<int>(std::lround(page.height / 72.0 * 2540));
  for (const MediaSize& size : sizes) {
    // Either orientation will do, so a landscape page passes on portrait paper.
    if (fits(size, w, h) || fits(size, h, w)) return std::nullopt;
  }
  // A label printer's driver lists dozens: the first of them tell enough.
  constexpr std::size_t kTold = 8;
  const std::size_t told = std::min(sizes.size(), kTold);
  std::string taken;
  for (std::size_t i = 0; i < told; ++i) {
    // With three sizes this reads "A, B and C"; with ten, eight joined by commas and then "and 2
    // more".
    if (i > 0) taken += i + 1 == told && told == sizes.size() ? " and " : ", ";
    taken += size_text(sizes[i]);
  }
  if (told < sizes.size()) taken += " and " + std::to_string(sizes.size() - told) + " more";
  std::string why = "the printer " + facts.name + " takes paper of " + taken + ", not the " +
                    page.told + "; nothing was sent";
  // Looks through the whole list, so Letter counts even when it is not among the eight told.
  const bool letter =
      std::ranges::any_of(sizes, [](const MediaSize& s) { return fits(s, 21590, 27940); });
  if (page.roll_label && letter) {
    why += " (--paper letter places each label on a Letter page)";
  }
  return why;
}

}  // namespace tagsmith
