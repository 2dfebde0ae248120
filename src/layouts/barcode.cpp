#include "layouts/barcode.hpp"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "render/units.hpp"
#include "text/utf8.hpp"

namespace tagsmith::layouts {
namespace {

constexpr double kMm = render::kPointsPerMm;

struct SymbolDelete {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

struct Kind {
  Symbology symbology;
  const char* option;  // as --symbology names it
  const char* name;    // as messages name it
  int zint;
  bool linear;
};

constexpr Kind kKinds[] = {
    {Symbology::code128, "code128", "Code 128", BARCODE_CODE128, true},
    {Symbology::ean13, "ean13", "EAN-13", BARCODE_EANX, true},
    {Symbology::upca, "upca", "UPC-A", BARCODE_UPCA, true},
    {Symbology::code39, "code39", "Code 39", BARCODE_CODE39, true},
    {Symbology::gs1_128, "gs1-128", "GS1-128", BARCODE_GS1_128, true},
    {Symbology::pdf417, "pdf417", "PDF417", BARCODE_PDF417, false},
    {Symbology::qr, "qr", "QR", BARCODE_QRCODE, false},
    {Symbology::datamatrix, "datamatrix", "Data Matrix", BARCODE_DATAMATRIX, false},
};

const Kind& kind_of(Symbology symbology) {
  for (const Kind& k : kKinds) {
    if (k.symbology == symbology) return k;
  }
  return kKinds[0];
}

// The data as a message shows it: a control character as \xNN, so that
// nothing of it acts on the terminal.
std::string shown(const std::string& data) {
  std::string out;
  for (const char c : data) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A character named as people can find it: "Ü" (U+00DC).
std::string character_named(const std::string& data, std::size_t at) {
  std::size_t pos = at;
  const auto ch = text::decode_utf8(data, pos);
  char code[16];
  if (!ch) {
    std::snprintf(code, sizeof code, "byte 0x%02X", static_cast<unsigned char>(data[at]));
    return code;
  }
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*ch));
  const bool control = *ch < 0x20 || *ch == 0x7F || (*ch >= 0x80 && *ch < 0xA0);
  if (control) return code;
  return "\"" + data.substr(at, pos - at) + "\" (" + code + ")";
}

// Why a linear symbol cannot carry the data as written, if it cannot: a
// scanner gives back its characters as ASCII, so anything else would come
// back changed.
std::optional<std::string> not_as_written(Symbology symbology, const std::string& data) {
  const auto first_not = [&data](auto allowed) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (!allowed(static_cast<unsigned char>(data[i]))) return i;
    }
    return std::nullopt;
  };
  const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  switch (symbology) {
    case Symbology::code128:
    case Symbology::gs1_128:
      if (const auto at = first_not([](unsigned char c) { return c >= 0x20 && c < 0x7F; })) {
        return "it carries printable ASCII only, as a scanner gives it back, and " +
               character_named(data, *at) + " is not";
      }
      break;
    case Symbology::code39:
      if (const auto at = first_not([&digit](unsigned char c) {
            return digit(c) || (c >= 'A' && c <= 'Z') ||
                   std::string_view(" -.$/+%").find(static_cast<char>(c)) != std::string_view::npos;
          })) {
        return "it carries digits, capital letters, space and - . $ / + % only, and " +
               character_named(data, *at) + " is not";
      }
      break;
    case Symbology::ean13:
    case Symbology::upca: {
      const bool ean = symbology == Symbology::ean13;
      const std::size_t length = ean ? 12 : 11;
      if (first_not(digit) || (data.size() != length && data.size() != length + 1)) {
        return std::string("it takes ") + std::to_string(length) + " digits, or " +
               std::to_string(length + 1) + " with the check digit";
      }
      break;
    }
    case Symbology::pdf417:
    case Symbology::qr:
    case Symbology::datamatrix: break;
  }
  return std::nullopt;
}

bool ascii(const std::string& data) {
  return std::all_of(data.begin(), data.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-8 marked as such (ECI 26), for a reader to give back its bytes.
constexpr int kUtf8Eci = 26;

}  // namespace

std::optional<Symbology> symbology_named(std::string_view name) {
  for (const Kind& k : kKinds) {
    if (name == k.option) return k.symbology;
  }
  return std::nullopt;
}

const char* symbology_option(Symbology symbology) { return kind_of(symbology).option; }

const char* symbology_name(Symbology symbology) { return kind_of(symbology).name; }

ModuleRule module_rule(Symbology symbology) {
  // Code 128 and Code 39: 0.25 mm (10 mil) at least for ordinary scanners,
  // 0.5 mm is plenty; bars 6.35 mm (1/4 in) tall at least. EAN-13 and
  // UPC-A: 80% to 200% of their 0.33 mm. PDF417 and the matrix symbols:
  // 0.33 mm modules at least for a phone or a hand scanner.
  switch (symbology) {
    case Symbology::ean13:
    case Symbology::upca: return {0.264 * kMm, 0.66 * kMm, 6.35 * kMm};
    case Symbology::code128:
    case Symbology::code39:
    case Symbology::gs1_128: return {0.25 * kMm, 0.5 * kMm, 6.35 * kMm};
    case Symbology::pdf417:
    case Symbology::qr:
    case Symbology::datamatrix: break;
  }
  return {0.33 * kMm, 0.75 * kMm, 0};
}

Encoded encode(Symbology symbology, const std::string& data) {
  if (data.empty()) return {std::nullopt, "there is nothing to encode"};
  const Kind& kind = kind_of(symbology);
  const std::string cannot = std::string(kind.name) + " cannot encode \"" + shown(data) + "\": ";
  if (const auto why = not_as_written(symbology, data)) return {std::nullopt, cannot + *why};
  const std::unique_ptr<zint_symbol, SymbolDelete> s(ZBarcode_Create());
  if (!s) return {std::nullopt, "libzint could not start"};
  s->symbology = kind.zint;
  s->input_mode = UNICODE_MODE;
  if (symbology == Symbology::gs1_128) {
    // (01)09501101530003 as printed under the bars, or [01]... as zint has it.
    s->input_mode = GS1_MODE | (data.front() == '(' ? GS1PARENS_MODE : 0);
  } else if (!kind.linear && !ascii(data)) {
    s->eci = kUtf8Eci;
  }
  s->show_hrt = 0;
  // The quiet zone by the symbology's own rule: 10 modules each side of
  // Code 128, 4 around QR, 1 around Data Matrix.
  s->output_options |= BARCODE_QUIET_ZONES;
  s->scale = 0.5F;  // vector units of one module
  if (symbology == Symbology::datamatrix) s->option_3 = DM_SQUARE;
  const int encoded = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size()));
  if (encoded >= ZINT_ERROR) {
    return {std::nullopt, cannot + s->errtxt};
  }
  if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || s->vector == nullptr) {
    return {std::nullopt,
            std::string("libzint could not draw \"") + shown(data) + "\": " + s->errtxt};
  }
  Symbol symbol;
  symbol.symbology = symbology;
  symbol.data = data;
  symbol.width = s->vector->width;
  symbol.height = s->vector->height;
  symbol.linear = kind.linear;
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
