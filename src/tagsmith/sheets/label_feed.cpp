#include "tagsmith/sheets/label_feed.hpp"

#include <array>
#include <cstring>

#include "book/entries.hpp"
#include "book/unicode_text.hpp"
#include "label/label.hpp"
#include "raster/printed_pages.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"

namespace tagsmith::sheets {
namespace {

// The address lines' rows below the label's top frame line.
constexpr std::size_t kFirstAddressRow = 10;

// The label's cells of line k, left to right, pair up with the line's
// characters other than blanks: the frame's fill is blank, and the text is
// all there is between the borders.
void text_over(std::vector<render::Cell>& row, const std::string& line) {
  const std::u32string chars = book::code_points(line);
  std::size_t c = 1;  // past the left border
  for (const char32_t ch : chars) {
    if (ch == U' ') continue;
    while (c + 1 < row.size() && (row[c].covered || row[c].byte == ' ')) ++c;
    if (c + 1 >= row.size()) return;
    if (ch >= 0x80) row[c].text = ch;
    ++c;
  }
}

}  // namespace

void feed_entries(const LabelRun& run, const GlyphSet& glyphs, const LabelSink& sink) {
  for (std::size_t i = 0; i < run.order.size(); ++i) {
    FedLabel label;
    label.bytes = label_bytes(run, i, glyphs);
    label.address = static_cast<std::size_t>(run.order[i]);
    if (!sink(label)) return;
  }
}

std::optional<std::string> feed_csv(CsvBatch& batch, const AddressRecord& header, int copies,
                                    const GlyphSet& glyphs, const LabelSink& sink) {
  // The label's width comes from the widest first line of the rows so far:
  // the widest before this one, and this one.
  std::array<AddressRecord, 2> slots{};
  clear_record(slots[0]);
  std::size_t index = 0;
  return batch.each([&](const CsvLabel& row) {
    slots[1] = row.record;
    FedLabel label;
    label.bytes = label_stream(glyphs, slots.data(), &header, 1);
    label.text = &row.text;
    label.address = index++;
    if (std::strlen(row.record.line1) > std::strlen(slots[0].line1)) slots[0] = row.record;
    for (int c = 0; c < copies; ++c) {
      if (!sink(label)) return false;
    }
    return true;
  });
}

render::Page label_page(const FedLabel& label) {
  render::Interpretation printed = render::interpret(label.bytes);
  render::Page page;
  for (render::Page& p : printed.pages) {
    if (p.empty()) continue;
    page = std::move(p);
    break;
  }
  if (label.text == nullptr) return page;
  for (std::size_t k = 0; k < label.text->size(); ++k) {
    const std::size_t r = kFirstAddressRow + k;
    if (r < page.rows.size()) text_over(page.rows[r], (*label.text)[k]);
  }
  return page;
}

std::string label_pdf(const FedLabel& label) { return render::render_pdf({label_page(label)}); }

LabelPdf label_document(const FedLabel& label, const FormatChoice& as) {
  try {
    if (!is_label_language(as.format)) return LabelPdf{label_pdf(label), {}};
    const raster::Language language = as.format == PrintFormat::epl    ? raster::Language::epl
                                      : as.format == PrintFormat::tspl ? raster::Language::tspl
                                                                       : raster::Language::zpl;
    return LabelPdf{raster::pages_in_language({label_page(label)}, language, as.dpi), {}};
  } catch (const std::exception& e) {
    return LabelPdf{{}, e.what()};
  }
}

std::string widest_label(const AddressRecord& header, std::size_t line1_characters,
                         const GlyphSet& glyphs) {
  std::array<AddressRecord, 1> probe{};
  clear_record(probe[0]);
  book::set_line(probe[0], 1, std::string(line1_characters, 'W'));
  return label_stream(glyphs, probe.data(), &header, 0);
}

}  // namespace tagsmith::sheets
