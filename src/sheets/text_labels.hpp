#pragma once
// A run of labels drawn from their text onto a stock: the layout, the
// barcodes from a CSV column or an address line, the cells they fill.
#include <cairo.h>

#include <functional>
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

// The labels laid on the stock's cells from cell `start`, one text size
// for all, as they come: a sheet is drawn as soon as its cells are full,
// so only one sheet's labels are ever held.
class TextSheetStream {
 public:
  using Paint = std::function<void(cairo_t*)>;
  // Gets each full sheet (its number from 0) with what paints it.
  using DrawFull = std::function<void(const Paint& paint, int sheet)>;
  TextSheetStream(layouts::Kind kind, const stock::Stock& stock, int start,
                  const layouts::RunSizes& sizes, DrawFull draw_sheet);

  void add(layouts::LabelText label);
  // Draws the last sheet, if it holds any label.
  void finish();
  int sheets() const { return sheets_; }
  int labels() const { return labels_; }

 private:
  void flush();

  layouts::Kind kind_;
  const stock::Stock& stock_;
  int start_;
  layouts::RunSizes sizes_;
  DrawFull draw_;
  layouts::TextFont font_;
  std::vector<layouts::LabelText> pending_;
  int sheets_ = 0;
  int labels_ = 0;
};

}  // namespace tagsmith::sheets
