#pragma once
// A run of labels drawn from their text onto a stock: the layout, the
// barcodes from a CSV column or an address line, the cells they fill.
#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "tagsmith/layouts/text_layout.hpp"
#include "tagsmith/sheets/label_sources.hpp"
#include "tagsmith/stock/stock.hpp"

namespace tagsmith::sheets {

struct TextOptions {
  layouts::Kind kind = layouts::Kind::address;
  std::string barcode_column;  // a CSV column's data as each label's barcode
  int barcode_line = 0;        // or line N (1 to 5) of each address
  layouts::Symbology symbology = layouts::Symbology::code128;
  bool wants_barcode() const { return !barcode_column.empty() || barcode_line > 0; }
};

// A CSV file whose barcode column is set apart: the address columns as the
// reader takes them (line1 to line5, in that order), and each row's data.
struct BarcodeColumn {
  std::string address_csv;
  std::vector<std::string> data;  // one per data row
  std::string problem;
};
BarcodeColumn split_barcode_column(std::string_view csv, const std::string& column);

// The text of each label of the run, with its barcode; or why a barcode
// cannot be made. `column_data` is the CSV column's, by record.
struct TextRun {
  std::vector<layouts::LabelText> labels;
  std::string refused;
};
TextRun text_run(const LabelRun& run, const TextOptions& options,
                 const std::vector<std::string>& column_data);

// Return labels: the FROM header in every cell from `start` to the end of
// the sheet, on `sheets` sheets.
TextRun return_run(const AddressRecord& header, int cells, int start, int sheets);

// The labels laid on the stock's cells from cell `start`, one text size
// for all; draws sheet by sheet.
class TextSheets {
 public:
  TextSheets(const TextRun& run, layouts::Kind kind, const stock::Stock& stock, int start,
             const layouts::RunSizes& sizes);
  int sheets() const { return sheets_; }
  void draw(cairo_t* cr, int sheet) const;

 private:
  const TextRun& run_;
  layouts::Kind kind_;
  const stock::Stock& stock_;
  int start_;
  layouts::RunSizes sizes_;
  int sheets_ = 0;
};

}  // namespace tagsmith::sheets
