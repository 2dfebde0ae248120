#include "tagsmith/layouts/barcode.hpp"

#include <zint.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "render/units.hpp"
#include "text/utf8.hpp"

namespace tagsmith::layouts {
namespace {

constexpr double kMm = render::kPointsPerMm;

// Lets unique_ptr free the libzint symbol on every way out of encode(), the error returns
// included.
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
