#include "tagsmith/layouts/barcode.hpp"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/units.hpp"

namespace tagsmith::layouts {
namespace {

constexpr double kMm = render::kPointsPerMm;

struct SymbolDelete {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int zint_symbology(Symbology symbology) {
  switch (symbology) {
    case Symbology::qr: return BARCODE_QRCODE;
    case Symbology::datamatrix: return BARCODE_DATAMATRIX;
    case Symbology::code128: break;
  }
  return BARCODE_CODE128;
}

}  // namespace

std::optional<Symbology> symbology_named(std::string_view name) {
  if (name == "code128") return Symbology::code128;
  if (name == "qr") return Symbology::qr;
  if (name == "datamatrix") return Symbology::datamatrix;
  return std::nullopt;
}

const char* symbology_name(Symbology symbology) {
  switch (symbology) {
    case Symbology::qr: return "QR";
    case Symbology::datamatrix: return "Data Matrix";
    case Symbology::code128: break;
  }
  return "Code 128";
}

ModuleRule module_rule(Symbology symbology) {
  // Code 128: 0.25 mm (10 mil) at least for ordinary scanners, 0.5 mm is
  // plenty; bars 6.35 mm (1/4 in) tall at least. The matrix symbols: 0.33
  // mm modules at least for a phone or a hand scanner.
  if (symbology == Symbology::code128) return {0.25 * kMm, 0.5 * kMm, 6.35 * kMm};
  return {0.33 * kMm, 0.75 * kMm, 0};
}

Encoded encode(Symbology symbology, const std::string& data) {
  if (data.empty()) return {std::nullopt, "there is nothing to encode"};
  const std::unique_ptr<zint_symbol, SymbolDelete> s(ZBarcode_Create());
  if (!s) return {std::nullopt, "libzint could not start"};
  s->symbology = zint_symbology(symbology);
  s->input_mode = UNICODE_MODE;
  s->show_hrt = 0;
  // The quiet zone by the symbology's own rule: 10 modules each side of
  // Code 128, 4 around QR, 1 around Data Matrix.
  s->output_options |= BARCODE_QUIET_ZONES;
  s->scale = 0.5F;  // vector units of one module
  if (symbology == Symbology::datamatrix) s->option_3 = DM_SQUARE;
  const int encoded = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size()));
  if (encoded >= ZINT_ERROR) {
    return {std::nullopt, std::string(symbology_name(symbology)) + " cannot encode \"" + data +
                              "\": " + s->errtxt};
  }
  if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || s->vector == nullptr) {
    return {std::nullopt, std::string("libzint could not draw \"") + data + "\": " + s->errtxt};
  }
  Symbol symbol;
  symbol.symbology = symbology;
  symbol.data = data;
  symbol.width = s->vector->width;
  symbol.height = s->vector->height;
  symbol.linear = symbology == Symbology::code128;
  for (const zint_vector_rect* r = s->vector->rectangles; r != nullptr; r = r->next) {
    symbol.bars.push_back({r->x, r->y, r->width, r->height});
  }
  return {std::move(symbol), {}};
}

std::optional<Fitted> fit_symbol(const Symbol& symbol, double width, double height) {
  const ModuleRule rule = module_rule(symbol.symbology);
  if (symbol.linear) {
    const double module = std::min(rule.largest, width / symbol.width);
    if (module < rule.smallest - 1e-9 || height < rule.height - 1e-9) return std::nullopt;
    // Bars 15% of the symbol's width at least, where the room has it.
    const double bars = std::clamp(0.15 * symbol.width * module, rule.height, height);
    return Fitted{module, bars};
  }
  const double module = std::min({rule.largest, width / symbol.width, height / symbol.height});
  if (module < rule.smallest - 1e-9) return std::nullopt;
  return Fitted{module, symbol.height * module};
}

Room smallest_room(const Symbol& symbol) {
  const ModuleRule rule = module_rule(symbol.symbology);
  if (symbol.linear) return {symbol.width * rule.smallest, rule.height};
  return {symbol.width * rule.smallest, symbol.height * rule.smallest};
}

namespace {

bool on_dots(cairo_t* cr, DotGrid grid) {
  if (grid == DotGrid::automatic) {
    return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
  }
  return grid == DotGrid::device;
}

// The symbol in whole dots: the module rounded down to dots (never below
// the scannable width where a dot more reaches it), the corner on a dot,
// each bar from dot to dot. Only where the label stands square to the dots.
bool draw_on_dots(cairo_t* cr, const Symbol& symbol, const Fitted& fitted, double x, double y) {
  const double smallest = module_rule(symbol.symbology).smallest;
  double ux = fitted.module, uy = 0;  // one module along the symbol's x
  cairo_user_to_device_distance(cr, &ux, &uy);
  const double height = symbol.linear ? fitted.bar_height / symbol.height : fitted.module;
  double vx = 0, vy = height;  // one unit along the symbol's y
  cairo_user_to_device_distance(cr, &vx, &vy);
  const bool square = (std::fabs(uy) < 1e-6 && std::fabs(vx) < 1e-6) ||
                      (std::fabs(ux) < 1e-6 && std::fabs(vy) < 1e-6);
  if (!square) return false;
  const double along = std::hypot(ux, uy);
  double small_x = smallest, small_y = 0;
  cairo_user_to_device_distance(cr, &small_x, &small_y);
  const double least = std::hypot(small_x, small_y);
  double module = std::max(1.0, std::floor(along + 0.01));
  if (module < least - 0.01) module = std::ceil(along - 0.01);
  const double sx = ux / along * module, sy = uy / along * module;
  double ox = x, oy = y;
  cairo_user_to_device(cr, &ox, &oy);
  ox = std::round(ox);
  oy = std::round(oy);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const Bar& bar : symbol.bars) {
    const double x0 = std::round(ox + bar.x * sx + bar.y * vx);
    const double y0 = std::round(oy + bar.x * sy + bar.y * vy);
    const double x1 = std::round(ox + (bar.x + bar.width) * sx + (bar.y + bar.height) * vx);
    const double y1 = std::round(oy + (bar.x + bar.width) * sy + (bar.y + bar.height) * vy);
    cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
  }
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

}  // namespace

void draw_symbol(cairo_t* cr, const Symbol& symbol, const Fitted& fitted, double x, double y,
                 DotGrid grid) {
  if (on_dots(cr, grid) && draw_on_dots(cr, symbol, fitted, x, y)) return;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_translate(cr, x, y);
  const double y_scale = symbol.linear ? fitted.bar_height / symbol.height : fitted.module;
  cairo_scale(cr, fitted.module, y_scale);
  for (const Bar& bar : symbol.bars) cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace tagsmith::layouts
