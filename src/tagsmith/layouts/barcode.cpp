/*
 * Encodes text as a barcode with libzint, sizes it for the room on a label and draws it with
 * cairo. encode() yields bars measured in modules, fit_symbol() chooses how large a module is in
 * points, and draw_symbol() scales the one by the other. The limits from module_rule() bind both
 * fit_symbol() and smallest_room(), so the two agree on what fits.
 */
#include "tagsmith/layouts/barcode.hpp"

#include <zint.h>

#include <algorithm>
#include <memory>

#include "render/units.hpp"

namespace tagsmith::layouts {
namespace {

constexpr double kMm = render::kPointsPerMm;

// Lets unique_ptr free the libzint symbol on every way out of encode(), the error returns
// included.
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
  // Tells libzint that the data is UTF-8.
  s->input_mode = UNICODE_MODE;
  s->show_hrt = 0;
  // The quiet zone by the symbology's own rule: 10 modules each side of
  // Code 128, 4 around QR, 1 around Data Matrix.
  s->output_options |= BARCODE_QUIET_ZONES;
  s->scale = 0.5F;  // vector units of one module
  // Keeps libzint from choosing one of the oblong Data Matrix shapes.
  if (symbology == Symbology::datamatrix) s->option_3 = DM_SQUARE;
  const int encoded = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size()));
  // Codes below ZINT_ERROR are warnings; the symbol is usable and the work goes on.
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
  // The vector belongs to the libzint symbol and goes with it at the end of this function, so
  // sizes and bars are copied out.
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
    // A code 100 modules wide gets 0.5 mm modules in 60 mm of room, since 0.6 is over the largest.
    // In 20 mm it would get 0.2, under the smallest 0.25, and is refused.
    const double module = std::min(rule.largest, width / symbol.width);
    // The small tolerance absorbs rounding, so that a room of exactly the smallest size is not
    // turned down.
    if (module < rule.smallest - 1e-9 || height < rule.height - 1e-9) return std::nullopt;
    // Bars 15% of the symbol's width at least, where the room has it.
    const double bars = std::clamp(0.15 * symbol.width * module, rule.height, height);
    // With 100 modules of 0.5 mm the symbol is 50 mm wide and its bars 7.5 mm tall, or as tall as
    // a lower room allows.
    return Fitted{module, bars};
  }
  // Modules must stay square, so the tighter direction decides: 25 by 25 modules in 10 by 12 mm
  // get min(0.75, 0.4, 0.48) = 0.4 mm.
  const double module = std::min({rule.largest, width / symbol.width, height / symbol.height});
  if (module < rule.smallest - 1e-9) return std::nullopt;
  return Fitted{module, symbol.height * module};
}

Room smallest_room(const Symbol& symbol) {
  const ModuleRule rule = module_rule(symbol.symbology);
  // The height of a linear code does not depend on its module, as its bars can be stretched
  // freely.
  if (symbol.linear) return {symbol.width * rule.smallest, rule.height};
  return {symbol.width * rule.smallest, symbol.height * rule.smallest};
}

void draw_symbol(cairo_t* cr, const Symbol& symbol, const Fitted& fitted, double x, double y) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_translate(cr, x, y);
  // Linear bars are stretched to the fitted height on their own scale; matrix symbols use the
  // module both ways, which keeps them square.
  const double y_scale = symbol.linear ? fitted.bar_height / symbol.height : fitted.module;
  cairo_scale(cr, fitted.module, y_scale);
  for (const Bar& bar : symbol.bars) cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
  cairo_fill(cr);
  // Gives the caller back its colour and coordinates, both changed above.
  cairo_restore(cr);
}

}  // namespace tagsmith::layouts
