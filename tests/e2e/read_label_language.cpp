// Reads a file of ZPL, EPL or TSPL back into the labels a printer would
// print, for the shell tests: each label as a portable bitmap for zbarimg,
// its size and count on standard output, and, given a PNG of the same
// label at the same resolution, how many of their inked dots differ.
//
//   read_label_language zpl|epl|tspl DPI FILE PREFIX [PNG]
#include <cairo.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/label_language_reader.hpp"

namespace {

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: read_label_language zpl|epl|tspl DPI FILE PREFIX [PNG]\n";
    return 2;
  }
  const std::string language = argv[1];
  const int dpi = std::stoi(argv[2]);
  const std::string bytes = slurp(argv[3]);
  testing_support::ReadLabels read;
  if (language == "zpl")
    read = testing_support::read_zpl(bytes);
  else if (language == "epl")
    read = testing_support::read_epl(bytes);
  else if (language == "tspl")
    read = testing_support::read_tspl(bytes, dpi);
  else
    return 2;
  if (!read.problem.empty()) {
    std::cerr << "cannot read: " << read.problem << '\n';
    return 1;
  }
  for (std::size_t i = 0; i < read.labels.size(); ++i) {
    const auto& label = read.labels[i];
    std::ofstream(std::string(argv[4]) + "-" + std::to_string(i + 1) + ".pbm", std::ios::binary)
        << testing_support::pbm_of(label);
    std::cout << "label " << i + 1 << ": " << label.width << "x" << label.height << " dots, "
              << label.copies << " copies\n";
  }
  if (argc > 5 && !read.labels.empty()) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(argv[5]);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
      std::cerr << "cannot read " << argv[5] << '\n';
      return 1;
    }
    cairo_surface_t* rgb =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(png),
                                   cairo_image_surface_get_height(png));
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(rgb);
    const auto& label = read.labels.front();
    const int w = cairo_image_surface_get_width(rgb);
    const int h = cairo_image_surface_get_height(rgb);
    const int stride = cairo_image_surface_get_stride(rgb);
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    long inked = 0, differ = 0;
    for (int y = 0; y < label.height; ++y) {
      for (int x = 0; x < label.width; ++x) {
        bool picture = false;
        if (x < w && y < h) {
          const unsigned char* p =
              data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4;
          picture = p[0] * 114 + p[1] * 587 + p[2] * 299 < 128 * 1000;
        }
        const bool dot = label.at(x, y);
        inked += picture || dot;
        differ += picture != dot;
      }
    }
    std::printf("picture: %dx%d; differ: %.4f\n", w, h,
                inked == 0 ? 1.0 : static_cast<double>(differ) / static_cast<double>(inked));
    cairo_surface_destroy(rgb);
    cairo_surface_destroy(png);
  }
  return 0;
}
