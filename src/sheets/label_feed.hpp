#pragma once
// The labels of a run one at a time, as label models: a run of entries of
// add.dta, or a CSV batch of any length.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "label/glyphs.hpp"
#include "label/label_model.hpp"
#include "print/cups/render_module.hpp"
#include "print/print_format.hpp"
#include "sheets/csv_batch.hpp"
#include "sheets/label_sources.hpp"
#include "store/address_record.hpp"

namespace tagsmith::sheets {

struct BatchLabel {
  Label label;              // its bytes as the label programs print it; its text as typed
  std::size_t address = 0;  // from 0: entry or row of the run
};

// Gets each label in order; false stops the run.
using LabelSink = std::function<bool(const BatchLabel&)>;

// Each label of a run of entries.
void feed_entries(const LabelRun& run, const GlyphSet& glyphs, const LabelSink& sink);

// Each label of a checked CSV batch, `copies` of each together; the
// problem if the file could not be read again as it was checked.
std::optional<std::string> feed_csv(CsvBatch& batch, const AddressRecord& header, int copies,
                                    const GlyphSet& glyphs, const LabelSink& sink);

// The label of a CSV row: as wide as the widest first line of the rows
// before it (`widest_earlier`) and its own make it.
Label csv_label(const CsvLabel& row, const LabelLines& from, std::size_t widest_earlier,
                const GlyphSet& glyphs);

// What a printer that prints PDF, or a label printer, gets: the label's
// PDF, or its picture in the printer's language at its dots; or why it
// could not be drawn.
LabelPdf label_document(const Label& label, const FormatChoice& as);

// A label as wide as the widest of a batch, to check the stock against.
Label widest_label(const AddressRecord& header, std::size_t line1_characters,
                   const GlyphSet& glyphs);

}  // namespace tagsmith::sheets
