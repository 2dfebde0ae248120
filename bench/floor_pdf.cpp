// The floor the CSV batches are measured against: a bare cairo program,
// no Tagsmith code, drawing the same text into the same PDF (Letter, 2 x 5
// labels of 4 x 2 in) from the web shop export scripts/csv_figures.sh
// makes. framed: the printer's label, its frame as lines and its 16 rows
// of DejaVu Sans Mono; address: the five address lines, large. "one": one
// label on one sheet, the fixed cost of a run.
//
// Usage: floor_pdf framed|address|one ORDERS.csv OUT.pdf
#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kIn = 72;
constexpr double kPageW = 8.5 * kIn, kPageH = 11 * kIn;
constexpr double kLeft = 5.0 / 32 * kIn, kTop = 0.5 * kIn;
constexpr double kPitchX = 4.1875 * kIn, kPitchY = 2 * kIn;
constexpr double kLabelW = 4 * kIn, kLabelH = 2 * kIn;
constexpr int kAcross = 2, kDown = 5;

using Lines = std::array<std::string, 5>;

// Order,First Name,Last Name,Company,Address1,Address2,City,Province,Zip,Country
bool next_row(std::istream& in, Lines& lines) {
  std::string row;
  if (!std::getline(in, row)) return false;
  std::vector<std::string> f;
  std::stringstream cells(row);
  for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
  f.resize(10);
  lines = {f[1] + " " + f[2], f[3], f[4] + (f[5].empty() ? "" : " " + f[5]),
           f[6] + ", " + f[7] + " " + f[8], f[9]};
  return true;
}

// The printer's label: 52 columns by 16 rows of 7.2 x 12 points, scaled
// into the cell; double-width first lines.
void framed(cairo_t* cr, const Lines& to) {
  constexpr int kColumns = 50;
  const double scale = std::min(kLabelW / ((kColumns + 2) * 7.2), kLabelH / (16 * 12.0));
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  // The double-line frame: its outer line, and the inner lines of the
  // FROM block, the divider band and the TO block.
  constexpr double kGap = 1.3, kLeftX = 3.6, kRightX = (kColumns + 1.5) * 7.2;
  cairo_set_line_width(cr, 0.85);
  cairo_rectangle(cr, kLeftX - kGap, 6 - kGap, kRightX - kLeftX + 2 * kGap, 15 * 12.0 + 2 * kGap);
  const auto inner = [cr](double top, double bottom) {
    cairo_rectangle(cr, kLeftX + kGap, top + kGap, kRightX - kLeftX - 2 * kGap,
                    bottom - top - 2 * kGap);
  };
  inner(6, 7 * 12.0 + 6);
  inner(7 * 12.0 + 6, 8 * 12.0 + 6);
  inner(8 * 12.0 + 6, 15 * 12.0 + 6);
  cairo_stroke(cr);
  const std::array<std::string, 5> from = {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""};
  const auto row = [cr](int r, const std::string& text, bool wide) {
    if (text.empty()) return;
    const double width = (wide ? 2 : 1) * 7.2 * static_cast<double>(text.size());
    cairo_save(cr);
    cairo_move_to(cr, ((kColumns + 2) * 7.2 - width) / 2, r * 12.0 + 9.5);
    if (wide) cairo_scale(cr, 2, 1);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
  };
  row(1, "FROM:", false);
  for (int k = 0; k < 5; ++k) row(2 + k, from[static_cast<std::size_t>(k)], k == 0);
  row(9, "TO:", false);
  for (int k = 0; k < 5; ++k) row(10 + k, to[static_cast<std::size_t>(k)], k == 0);
  cairo_restore(cr);
}

void address(cairo_t* cr, const Lines& to) {
  double y = 0.3 * kIn;
  for (const std::string& line : to) {
    if (line.empty()) continue;
    cairo_move_to(cr, 0.25 * kIn, y + 14);
    cairo_show_text(cr, line.c_str());
    y += 20;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: floor_pdf framed|address|one ORDERS.csv OUT.pdf\n";
    return 2;
  }
  const std::string mode = argv[1];
  std::ifstream in(argv[2]);
  std::string header;
  if (!in || !std::getline(in, header)) {
    std::cerr << "floor_pdf: cannot read " << argv[2] << "\n";
    return 1;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[3], kPageW, kPageH);
  cairo_t* cr = cairo_create(surface);
  const bool mono = mode != "address";
  cairo_select_font_face(cr, mono ? "DejaVu Sans Mono" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, mono ? 10 : 15);
  Lines lines;
  int cell = 0;
  while (next_row(in, lines)) {
    cairo_save(cr);
    const int column = cell % kAcross, row = cell / kAcross;  // the cell's place on the sheet
    cairo_translate(cr, kLeft + column * kPitchX, kTop + row * kPitchY);
    if (mode == "address") {
      address(cr, lines);
    } else {
      framed(cr, lines);
    }
    cairo_restore(cr);
    if (++cell == kAcross * kDown) {
      cairo_show_page(cr);
      cell = 0;
    }
    if (mode == "one") break;
  }
  if (cell > 0) cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::cerr << "floor_pdf: " << cairo_status_to_string(status) << "\n";
    return 1;
  }
  return 0;
}
