/*
 * Chooses one set of text sizes for a run of labels, then wraps, places and draws each label with
 * cairo. Labels pass through RunFitter::add, which lowers the shared sizes or records a refusal,
 * and result() gives the sizes that draw_label takes. Fitting and drawing go through the same
 * helpers and take room away in the same order, the barcode from the foot and then the sender from
 * the top, so a change to one must be matched in the other. Lengths are in points; a Measure gives
 * widths at size 1, to be multiplied by the text size.
 */
#include "layouts/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "render/cairo_handles.hpp"

namespace tagsmith::layouts {
namespace {

// Baseline to baseline, in text sizes.
constexpr double kLeading = 1.2;
// The rule under the sender, and the room about it, in points.
constexpr double kRuleWidth = 1.0;
constexpr double kRuleGap = 4.0;
// The barcode's data under it, and the most of the cell's height it takes.
constexpr double kCaptionText = 8.0;
constexpr double kBarcodeShare = 0.4;

// The room inside the padding of a cell.
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};

Box inner(const stock::Rect& cell, double padding) {
  return {cell.x + padding, cell.y + padding, cell.width - 2 * padding, cell.height - 2 * padding};
}

double widest(const std::vector<std::string>& lines, const Measure& measure) {
  double w = 0;
  for (const std::string& line : lines) w = std::max(w, measure(line));
  return w;
}

// The largest size at which `lines` fit `width` x `height`.
double block_size(const std::vector<std::string>& lines, double width, double height,
                  const Measure& measure) {
  // No lines set no limit: the callers keep the smaller of this and the run's size so far.
  if (lines.empty()) return kLargestText;
  const double w = widest(lines, measure);
  // Three lines in 72 pt of height give 72 / (3 * 1.2) = 20 pt; a widest line of 12 text sizes in
  // 180 pt of width then lowers that to 180 / 12 = 15 pt.
  double size = height / (static_cast<double>(lines.size()) * kLeading);
  if (w > 0) size = std::min(size, width / w);
  return std::min(size, kLargestText);
}

// A line cut after its `characters`th character (UTF-8).
std::string first_characters(const std::string& line, std::size_t characters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut falls before a character's first
    // byte and never splits a character.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (seen++ == characters) return line.substr(0, i);
  }
  return line;
}

// The lines that set a run's size.
std::vector<std::string> run_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < lines.size() && k < kRunLines; ++k) {
    out.push_back(first_characters(lines[k], kRunCharacters));
  }
  return out;
}

// `line` broken at spaces into pieces no wider than `width` (in text
// sizes); false when one word alone is wider.
bool wrap_line(const std::string& line, double width, const Measure& measure,
               std::vector<std::string>& pieces) {
  // A line that fits keeps its spaces as they are; in one that is wrapped, runs of spaces close up
  // to one.
  if (measure(line) <= width) {
    pieces.push_back(line);
    return true;
  }
  std::string piece;
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    std::string longer = piece;
    if (!longer.empty()) longer += ' ';
    longer += word;
    if (measure(longer) <= width) {
      piece = std::move(longer);
      continue;
    }
    if (piece.empty()) return false;
    // The next word would make the piece too wide, so the piece is done and the word starts a new
    // one. Pieces already handed over stay in `pieces` even when false is returned.
    pieces.push_back(std::move(piece));
    if (measure(word) > width) return false;
    piece = word;
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return true;
}

// The lines wrapped as `size` needs in the room; the line that does not
// fit, when one does not.
std::optional<std::size_t> wrapped_at(const std::vector<std::string>& lines, double width,
                                      double height, double size, const Measure& measure,
                                      std::vector<std::string>& out) {
  out.clear();
  // Widths are measured at size 1, so the room is divided by the size: 180 pt at 12 pt is 15 text
  // sizes. The 1e-9 here and below keeps rounding from rejecting a line, or a last row, that fits
  // exactly.
  const double room = width / size + 1e-9;
  const auto fit = static_cast<std::size_t>(std::floor(height / (size * kLeading) + 1e-9));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!wrap_line(lines[k], room, measure, out)) return k;
    // The count is of wrapped lines, but the index returned is that of the line in `lines` whose
    // pieces ran over. `out` is then incomplete.
    if (out.size() > fit) return k;
  }
  return std::nullopt;
}

double block_height(std::size_t lines, double size) {
  return static_cast<double>(lines) * size * kLeading;
}

// The barcode at the foot of the label: as large as the rule allows in
// its share of the cell, its data under it.
std::optional<Fitted> barcode_fit(const Symbol& symbol, const Box& box) {
  // The caption's height comes out of the share first: a box 100 pt high leaves 100 * 0.4 - 8 *
  // 1.2 = 30.4 pt for the bars.
  return fit_symbol(symbol, box.width, box.height * kBarcodeShare - kCaptionText * kLeading);
}

double barcode_room(const Fitted& fitted) {
  return kRuleGap + fitted.bar_height + kCaptionText * kLeading;
}

// Rounded down, so that a size just under a limit is not shown as the limit: 5.97 reads "5.9 pt",
// not "6.0 pt".
std::string points(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f pt", std::floor(size * 10) / 10);
  return text;
}

// The shipping label's sender block and rule, from the top of the box.
double sender_height(const LabelText& label, double from_size) {
  if (label.from.empty()) return 0;
  // Two lines at 9 pt take 2 * 9 * 1.2 = 21.6 pt, and with a gap on either side of the 1 pt rule
  // 30.6 pt in all.
  return block_height(label.from.size(), from_size) + 2 * kRuleGap + kRuleWidth;
}

void show_lines(cairo_t* cr, TextFont& font, const std::vector<std::string>& lines, double x,
                double top, double size) {
  cairo_set_font_size(cr, size);
  cairo_font_extents_t extents;
  // The extents are those of the size just set. What the leading has beyond ascent and descent is
  // split evenly above and below: at 10 pt with ascent 9 and descent 2, the first baseline is 9.5
  // pt below the top.
  cairo_font_extents(cr, &extents);
  // The first baseline where the font's ascent stands on the top.
  double baseline = top + extents.ascent + (size * kLeading - extents.ascent - extents.descent) / 2;
  for (const std::string& line : lines) {
    cairo_move_to(cr, x, baseline);
    font.show(cr, line);
    baseline += size * kLeading;
  }
}

// The lines set in the box at the run's size, or smaller when they must be.
SetText set_in(cairo_t* cr, TextFont& font, const std::vector<std::string>& lines, const Box& box,
               double size) {
  const Measure measure = [cr, &font](const std::string& text) {
    // Set anew for each measurement, since show_lines leaves the context at the size it drew with.
    cairo_set_font_size(cr, 1);
    return font.advance(cr, text);
  };
  return set_text(lines, box.width, box.height, size, measure);
}

// The lines centred as a block in the box, left-aligned within it.
void centred_block(cairo_t* cr, TextFont& font, const SetText& set, const Box& box) {
  cairo_set_font_size(cr, 1);
  double w = 0;
  for (const std::string& line : set.lines) w = std::max(w, font.advance(cr, line));
  const double h = block_height(set.lines.size(), set.size);
  show_lines(cr, font, set.lines, box.x + (box.width - w * set.size) / 2,
             box.y + (box.height - h) / 2, set.size);
}

void draw_barcode(cairo_t* cr, TextFont& font, const Symbol& symbol, const Fitted& fitted,
                  const Box& room) {
  const double w = symbol.width * fitted.module;
  const double x = room.x + (room.width - w) / 2;
  draw_symbol(cr, symbol, fitted, x, room.y + kRuleGap);
  cairo_set_font_size(cr, 1);
  const double advance = font.advance(cr, symbol.data);
  // Long data shrinks the caption to the room's width: an advance of 30 in 180 pt gives 6 pt
  // instead of 8. The floor of 1e-9 avoids a division by zero when the advance is zero.
  const double size = std::min(kCaptionText, room.width / std::max(advance, 1e-9));
  show_lines(cr, font, {symbol.data}, room.x + (room.width - advance * size) / 2,
             room.y + kRuleGap + fitted.bar_height, size);
}

}  // namespace

std::string line_name(const LabelText& label, std::size_t k) {
  // A line with no entry in `lines` is numbered by its own place, counted from 1.
  const int n = k < label.lines.size() ? label.lines[k] : static_cast<int>(k) + 1;
  const std::string line = (label.templated ? "--line" : "line") + std::to_string(n);
  return label.where.empty() ? line : label.where + ", " + line;
}

SetText set_text(const std::vector<std::string>& lines, double width, double height, double size,
                 const Measure& measure) {
  SetText set;
  set.size = size;
  if (!wrapped_at(lines, width, height, size, measure, set.lines).has_value()) return set;
  // If even the smallest size fails, `lines` holds only what was wrapped before the search gave
  // up; a caller must look at `unfit` before using it.
  if (const auto unfit = wrapped_at(lines, width, height, kSmallestText, measure, set.lines)) {
    set.size = kSmallestText;
    set.unfit = unfit;
    return set;
  }
  // The largest size between that fits, to a twentieth of a point.
  double low = kSmallestText;
  double high = size;
  // `low` always fits and `high` never does, which the two tries above establish. From 6 and 36 pt
  // the gap of 30 falls below 0.05 after ten halvings.
  while (high - low > 0.05) {
    const double mid = (low + high) / 2;
    std::vector<std::string> trial;
    // wrapped_at names the line that does not fit, if any.
    if (wrapped_at(lines, width, height, mid, measure, trial)) {
      high = mid;
    } else {
      low = mid;
    }
  }
  set.size = low;
  // Wrapped again at the size chosen, because `set.lines` still holds the wrapping for the
  // smallest size.
  wrapped_at(lines, width, height, low, measure, set.lines);
  return set;
}

std::optional<Kind> kind_named(std::string_view name) {
  if (name == "framed") return Kind::framed;
  if (name == "address") return Kind::address;
  if (name == "shipping") return Kind::shipping;
  if (name == "return") return Kind::return_address;
  return std::nullopt;
}

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::address: return "address";
    case Kind::shipping: return "shipping";
    case Kind::return_address: return "return";
    case Kind::framed: break;
  }
  return "framed";
}

Measure cairo_measure() {
  // A recording surface gives cairo a context to measure in without any page or image. The
  // returned function shares ownership of surface, context and font, so they live as long as its
  // last copy, and all copies use the one context.
  auto surface = std::shared_ptr<cairo_surface_t>(
      cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr), cairo_surface_destroy);
  auto cr = std::shared_ptr<cairo_t>(cairo_create(surface.get()), cairo_destroy);
  TextFont::select(cr.get());
  cairo_set_font_size(cr.get(), 1);
  auto font = std::make_shared<TextFont>();
  return [surface, cr, font](const std::string& text) { return font->advance(cr.get(), text); };
}

RunFit fit_run(Kind kind, const std::vector<LabelText>& labels, const stock::Stock& stock,
               const Measure& measure) {
  RunFitter fitter(kind, stock, measure);
  for (const LabelText& label : labels) {
    if (!fitter.add(label)) break;
  }
  return fitter.result();
}

// The sizes start at their upper limits and add() only lowers them. The stock is held by reference
// and must outlive the fitter.
RunFitter::RunFitter(Kind kind, const stock::Stock& stock, Measure measure)
    : kind_(kind), stock_(stock), measure_(std::move(measure)) {
  fit_.sizes.main = kLargestText;
  fit_.sizes.from = kFromText;
}

bool RunFitter::add(const LabelText& label) {
  // The first refusal stands: later labels are not looked at and cannot replace its reason.
  if (!fit_.refused.empty()) return false;
  const Box box = inner(stock::Rect{0, 0, stock_.label.width, stock_.label.height}, stock_.padding);
  double room = box.height;
  if (label.barcode) {
    const Room smallest = smallest_room(*label.barcode);
    const auto fitted = barcode_fit(*label.barcode, box);
    if (!fitted) {
      char text[320];
      std::snprintf(text, sizeof text,
                    "the %s barcode of \"%s\" needs %.1f x %.1f mm at its smallest scannable "
                    "size, and a label of stock %s has %.1f x %.1f mm for it; "
                    "choose larger labels or shorter data",
                    symbology_name(label.barcode->symbology), label.barcode->data.c_str(),
                    smallest.width * 25.4 / 72, smallest.height * 25.4 / 72, stock_.name.c_str(),
                    box.width * 25.4 / 72,
                    (box.height * kBarcodeShare - kCaptionText * kLeading) * 25.4 / 72);
      fit_.refused = text;
      return false;
    }
    room -= barcode_room(*fitted);
  }
  const std::vector<std::string>& lines =
      kind_ == Kind::return_address ? label.from : label.recipient;
  if (kind_ == Kind::shipping && !label.from.empty()) {
    // The sender may take at most a third of the room left above the barcode. With 108 pt left,
    // three lines get 36 / (3 * 1.2) = 10 pt by height, so the starting 9 pt holds.
    fit_.sizes.from =
        std::min(fit_.sizes.from, block_size(label.from, box.width, room / 3, measure_));
    room -= sender_height(label, fit_.sizes.from);
  }
  // Only the shortened lines count towards the run's size, so one long line does not shrink every
  // label. The whole lines are tried below at the smallest size, where wrapping may still save
  // them.
  fit_.sizes.main =
      std::min(fit_.sizes.main, block_size(run_lines(lines), box.width, room, measure_));
  // The sender's size only falls from here, so the room only grows.
  const SetText set = set_text(lines, box.width, room, kSmallestText, measure_);
  if (set.unfit) {
    const std::size_t k = *set.unfit;
    fit_.refused = line_name(label, k) + ": \"" + lines[k] + "\" does not fit a label of stock " +
                   stock_.name + " even wrapped at its spaces and at " + points(kSmallestText) +
                   ", the smallest that reads; choose larger labels, or shorten the line";
    return false;
  }
  return true;
}

// Works on a copy, so labels can still be added afterwards. A sender below the smallest size
// refuses the run, as draw_label does not wrap or shrink those lines; the main size is raised to
// the smallest instead, at which add() has found each label to fit.
RunFit RunFitter::result() const {
  RunFit fit = fit_;
  if (!fit.refused.empty()) return fit;
  if (fit.sizes.from < kSmallestText) {
    fit.refused = "on stock " + stock_.name + " the sender's lines would be " +
                  points(fit.sizes.from) + ", below the " + points(kSmallestText) +
                  " that reads; choose larger labels";
  }
  // A label the run's size is too large for is set smaller on its own.
  fit.sizes.main = std::max(fit.sizes.main, kSmallestText);
  return fit;
}

void draw_label(cairo_t* cr, TextFont& font, Kind kind, const LabelText& label,
                const stock::Rect& cell, double padding, const RunSizes& sizes) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  font.use(cr);
  Box box = inner(cell, padding);
  // The barcode goes first because its height must be off the box before any text is placed in it.
  if (label.barcode) {
    if (const auto fitted = barcode_fit(*label.barcode, box)) {
      const double height = barcode_room(*fitted);
      draw_barcode(cr, font, *label.barcode, *fitted,
                   {box.x, box.y + box.height - height, box.width, height});
      box.height -= height;
    }
  }
  switch (kind) {
    case Kind::address:
      centred_block(cr, font, set_in(cr, font, label.recipient, box, sizes.main), box);
      break;
    case Kind::return_address:
      centred_block(cr, font, set_in(cr, font, label.from, box, sizes.main), box);
      break;
    case Kind::shipping: {
      if (!label.from.empty()) {
        show_lines(cr, font, label.from, box.x, box.y, sizes.from);
        const double rule = box.y + block_height(label.from.size(), sizes.from) + kRuleGap;
        cairo_set_line_width(cr, kRuleWidth);
        // A stroke is centred on its path, so half the rule's width is added to keep the line
        // inside the band that sender_height allows for it.
        cairo_move_to(cr, box.x, rule + kRuleWidth / 2);
        cairo_line_to(cr, box.x + box.width, rule + kRuleWidth / 2);
        cairo_stroke(cr);
        const double used = sender_height(label, sizes.from);
        box.y += used;
        box.height -= used;
      }
      // The recipient in the room below the rule, from its top.
      const SetText set = set_in(cr, font, label.recipient, box, sizes.main);
      const double h = block_height(set.lines.size(), set.size);
      // A quarter of the spare height goes above the recipient: 60 pt of text in 100 pt starts 10
      // pt down.
      show_lines(cr, font, set.lines, box.x, box.y + std::max(0.0, (box.height - h) / 4), set.size);
      break;
    }
    // No text is set here for a framed label.
    case Kind::framed: break;
  }
  cairo_restore(cr);
}

}  // namespace tagsmith::layouts
