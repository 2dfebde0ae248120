// Any bytes as a stock file holding [design.tag]: it is read as a design
// or refused naming the file, never half-taken; a design read is checked
// against a label and draws a label without fault, whatever it places.
#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "check.hpp"
#include "designs/design.hpp"
#include "designs/design_painter.hpp"
#include "support/temp_dir.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir workspace;  // gone again at exit
  static const std::string path = workspace.file("stock.toml");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const tagsmith::designs::LoadedDesign loaded = tagsmith::designs::load_design(path, "tag");
  FUZZ_CHECK(loaded.design.has_value() == loaded.refused.empty());
  if (!loaded.design) {
    FUZZ_CHECK(loaded.refused.find("stock.toml") != std::string::npos);
    return 0;
  }
  tagsmith::stock::Stock roll;
  roll.name = "roll";
  roll.label = {144, 72};
  (void)tagsmith::designs::off_label(*loaded.design, roll);
  tagsmith::designs::DesignPainter painter(*loaded.design);
  tagsmith::designs::DesignLabel label;
  label.where = "row 2";
  label.fields.assign(loaded.design->templates().size(), "Ada Lovelace 0123456789");
  label.address = {{"Ada Lovelace", "1 Kensington High Street"}, {1, 3}};
  label.from = {"ACME TOOLS"};
  (void)painter.check(label);
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  painter.draw(cr, label, {0, 0, 144, 72});
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
