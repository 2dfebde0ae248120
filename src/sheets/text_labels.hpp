#pragma once
// A run of labels drawn from their text onto a stock: the layout, the
// barcodes from a CSV column or an address line, the cells they fill.
#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "layouts/label_text.hpp"
#include "layouts/text_layout.hpp"
#include "sheets/csv_batch.hpp"
#include "sheets/label_sources.hpp"
#include "stock/stock.hpp"

namespace tagsmith::sheets {

struct TextOptions {
  layouts::Kind kind = layouts::Kind::address;
  std::string barcode;   // a template over a CSV file's columns for each label's barcode
  int barcode_line = 0;  // or line N (1 to 8) of each address
  layouts::Symbology symbology = layouts::Symbology::code128;
  bool wants_barcode() const { return !barcode.empty() || barcode_line > 0; }
  // Where the barcode comes from, as the command line gives it.
  std::string barcode_source() const;
};

// One label's text from its address lines (UTF-8) and the FROM lines, with
// its barcode: `data` where the CSV file gave it, else line N, taken out of
// the address. `refused` says why the barcode cannot be made, naming the
// label `where` ("row 5", "entry 2").
struct MadeLabel {
  layouts::LabelText label;
  std::string refused;
};
MadeLabel make_label(const TextOptions& options, layouts::AddressText recipient,
                     const std::vector<std::string>& from, const std::optional<std::string>& data,
                     const std::string& where);
// The same of a CSV row, its lines named by row and template line.
MadeLabel make_label(const TextOptions& options, const CsvLabel& row,
                     const std::vector<std::string>& from, const std::optional<std::string>& data);

// The text of each label of a run of entries; or why a barcode cannot be
// made.
struct TextRun {
  std::vector<layouts::LabelText> labels;
  std::string refused;
};
TextRun text_run(const LabelRun& run, const TextOptions& options);

// Return labels: the FROM header in every cell from `start` to the end of
// the sheet, on `sheets` sheets.
TextRun return_run(const AddressRecord& header, int cells, int start, int sheets);

// Draws labels from their text, one text size for all the run.
class TextPainter {
 public:
  TextPainter(layouts::Kind kind, double padding, const layouts::RunSizes& sizes)
      : kind_(kind), padding_(padding), sizes_(sizes) {}
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  void draw(cairo_t* cr, const layouts::LabelText& label, const stock::Rect& cell) {
    layouts::draw_label(cr, font_, kind_, label, cell, padding_, sizes_);
  }

 private:
  layouts::Kind kind_;
  double padding_;
  layouts::RunSizes sizes_;
  layouts::TextFont font_;
};

}  // namespace tagsmith::sheets
