#pragma once
// The labels of a run one at a time, as printer bytes and, for pictures,
// the text drawn in place of the characters the code page lacks: a run of
// entries of add.dta, or a CSV batch of any length.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "book/address_rows.hpp"
#include "label/glyphs.hpp"
#include "print/cups/render_module.hpp"
#include "print/print_format.hpp"
#include "render/page.hpp"
#include "tagsmith/sheets/csv_batch.hpp"
#include "tagsmith/sheets/label_sources.hpp"

namespace tagsmith::sheets {

struct FedLabel {
  std::string bytes;                  // as the label programs print it
  const book::Lines* text = nullptr;  // the address as typed, for pictures
  std::size_t address = 0;            // from 0: entry or row of the run
};

// Gets each label in order; false stops the run.
using LabelSink = std::function<bool(const FedLabel&)>;

// Each label of a run of entries.
void feed_entries(const LabelRun& run, const GlyphSet& glyphs, const LabelSink& sink);

// Each label of a checked CSV batch, `copies` of each together; the
// problem if the file could not be read again as it was checked.
std::optional<std::string> feed_csv(CsvBatch& batch, const AddressRecord& header, int copies,
                                    const GlyphSet& glyphs, const LabelSink& sink);

// The label's picture: its first printed page, with the address text drawn
// over the stand-ins for what the code page lacks.
render::Page label_page(const FedLabel& label);

// The label as a PDF of its own page, the address drawn as typed: what a
// printer that prints PDF gets. Throws render::RenderError.
std::string label_pdf(const FedLabel& label);

// What a printer that prints PDF, or a label printer, gets: the label's
// PDF, or its picture in the printer's language at its dots; or why it
// could not be drawn.
LabelPdf label_document(const FedLabel& label, const FormatChoice& as);

// A label as wide as the widest of a batch, to check the stock against.
std::string widest_label(const AddressRecord& header, std::size_t line1_characters,
                         const GlyphSet& glyphs);

}  // namespace tagsmith::sheets
