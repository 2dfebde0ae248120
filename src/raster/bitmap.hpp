#pragma once
// A label as a thermal printer's head sees it: one bit a dot, black or
// white, rows from the top, the leftmost dot in a byte's highest bit.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace raster {

struct Bitmap {
  int width = 0;  // dots
  int height = 0;
  std::vector<std::uint8_t> bits;  // height rows of row_bytes(); 1 is black

  int row_bytes() const { return (width + 7) / 8; }
  bool black(int x, int y) const { return (bits[byte_of(x, y)] & (0x80 >> (x % 8))) != 0; }
  void set_black(int x, int y) {
    bits[byte_of(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  std::size_t byte_of(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes()) +
           static_cast<std::size_t>(x / 8);
  }
  bool operator==(const Bitmap&) const = default;
};

Bitmap blank_bitmap(int width, int height);

// The dots of a length in points at dpi, to the nearest dot.
int dots(double points, int dpi);

// Paints a page `width` x `height` points large, in points from its top
// left, on white at `dpi` dots an inch, without antialiasing; every dot
// darker than middle grey is black. Throws std::runtime_error when cairo
// cannot make the picture.
using Paint = std::function<void(cairo_t*)>;
Bitmap rasterise(double width, double height, int dpi, const Paint& paint);

// The same for a run of labels: the picture and the dots of one are kept
// for the next of its size, so that a day's labels take no memory afresh
// (a 4 x 6 in picture is 4 MB at 203 dpi).
class Rasteriser {
 public:
  Rasteriser() = default;
  Rasteriser(const Rasteriser&) = delete;
  Rasteriser& operator=(const Rasteriser&) = delete;
  // Into `out`, whose memory is used again where it is large enough.
  void draw(double width, double height, int dpi, const Paint& paint, Bitmap& out);

 private:
  struct SurfaceDelete {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::unique_ptr<cairo_surface_t, SurfaceDelete> surface_;
};

}  // namespace raster
