/*
 * Turns a run of entries or a checked CSV batch into label models handed one at a time to a sink,
 * which ends the run by returning false. The CSV path carries the widest first line so far from
 * row to row, so rows must be taken in file order. A finished label can then be drawn as a PDF or
 * as printer-language pages.
 */
#include "sheets/label_feed.hpp"

#include <algorithm>

#include "label/label.hpp"
#include "raster/printed_pages.hpp"
#include "render/label_page.hpp"
#include "render/output.hpp"

namespace tagsmith::sheets {

void feed_entries(const LabelRun& run, const GlyphSet& glyphs, const LabelSink& sink) {
  for (std::size_t i = 0; i < run.order.size(); ++i) {
    BatchLabel label{run_label(run, i, glyphs), static_cast<std::size_t>(run.order[i])};
    if (!sink(label)) return;
  }
}

Label csv_label(const CsvLabel& row, const LabelLines& from, std::size_t widest_earlier,
                const GlyphSet& glyphs) {
  LabelLines to = label_lines(row.record);
  for (std::size_t k = 0; k < to.size(); ++k) {
    // Only the text is replaced; the bytes stay those made from the record.
    if (!row.text[k].empty()) to[k].text = row.text[k];
  }
  return make_label(glyphs, from, std::move(to), widest_earlier);
}

std::optional<std::string> feed_csv(CsvBatch& batch, const AddressRecord& header, int copies,
                                    const GlyphSet& glyphs, const LabelSink& sink) {
  const LabelLines from = label_lines(header);
  std::size_t widest = 0;  // of the rows before this one
  std::size_t index = 0;
  return batch.each([&](const CsvLabel& row) {
    // The index moves on once per row, so copies share one address.
    const BatchLabel label{csv_label(row, from, widest, glyphs), index++};
    // Raised only after the label is made: first lines of 10, 20 and 5 bytes give their rows 0, 10
    // and 20 as the earlier width.
    widest = std::max(widest, label.label.to[0].bytes.size());
    for (int c = 0; c < copies; ++c) {
      if (!sink(label)) return false;
    }
    return true;
  });
}

LabelPdf label_document(const Label& label, const FormatChoice& as) {
  try {
    if (!is_label_language(as.format)) return LabelPdf{render::label_pdf(label), {}};
    const raster::Language language = as.format == PrintFormat::epl    ? raster::Language::epl
                                      : as.format == PrintFormat::tspl ? raster::Language::tspl
                                                                       : raster::Language::zpl;
    return LabelPdf{raster::pages_in_language({render::label_page(label)}, language, as.dpi), {}};
  } catch (const std::exception& e) {
    // A drawing failure is returned as the reason beside an empty document.
    return LabelPdf{{}, e.what()};
  }
}

Label widest_label(const AddressRecord& header, std::size_t line1_characters,
                   const GlyphSet& glyphs) {
  LabelLines to;
  to[0] = line_of_bytes(std::string(line1_characters, 'W'));
  return make_label(glyphs, label_lines(header), std::move(to));
}

}  // namespace tagsmith::sheets
