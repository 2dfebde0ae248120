/*
 * Turns addresses into label text and draws it onto sheets. The barcode column is first split from
 * the CSV, giving one data string per record; text_run then joins each record's lines, the FROM
 * lines and the encoded barcode, while return_run repeats the FROM lines alone. Both hand back a
 * TextRun, whose refusal the caller has to look at before drawing. TextSheets places that run's
 * labels in cells and draws one sheet per call.
 */
#include "tagsmith/sheets/text_labels.hpp"

#include <algorithm>

#include "book/csv.hpp"
#include "book/import_rows.hpp"
#include "tagsmith/layouts/label_text.hpp"
#include "tagsmith/stock/placement.hpp"

namespace tagsmith::sheets {

BarcodeColumn split_barcode_column(std::string_view csv, const std::string& column) {
  BarcodeColumn out;
  const book::CsvTable table = book::parse_csv(csv);
  if (table.error || table.rows.empty()) {
    out.address_csv = std::string(csv);  // the reader tells what is wrong with it
    return out;
  }
  const book::CsvRow& names = table.rows.front();
  const auto at = [&names](std::string_view name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::size_t data_column = at(column);
  // A name not found gives an index equal to the header's length.
  if (data_column == names.size()) {
    out.problem = "the first row names no column " + column + " for the barcodes";
    return out;
  }
  std::vector<std::size_t> lines;
  lines.reserve(book::kColumnNames.size());
  for (const std::string_view name : book::kColumnNames) lines.push_back(at(name));
  // The header row goes through the same loop as the data, so names and cells come out in the same
  // order: a file headed "sku,line2,line1" has line1 written first.
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const book::CsvRow& row = table.rows[r];
    book::CsvRow address;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k] < row.size()) {
        address.push_back(row[lines[k]]);
      } else {
        // A missing address column is the reader's to name, from the first row.
        address.push_back(r == 0 ? "(no " + std::string(book::kColumnNames[k]) + ")" : "");
      }
    }
    // The header adds no data, so data[0] belongs to the first record; a row too short adds an
    // empty string to keep the later ones in step.
    if (r > 0) {
      out.data.push_back(data_column < row.size() ? row[data_column] : std::string());
    }
    out.address_csv += book::csv_row(address);
  }
  return out;
}

TextRun text_run(const LabelRun& run, const TextOptions& options,
                 const std::vector<std::string>& column_data) {
  TextRun out;
  const std::vector<std::string> from = layouts::text_lines(run.header);
  // The order holds record numbers, and column_data is indexed by these, not by the label's place
  // in the run.
  for (const int record : run.order) {
    layouts::LabelText label;
    label.recipient = layouts::text_lines(run.records.at(static_cast<std::size_t>(record)));
    label.from = from;
    std::string data;
    if (options.barcode_line > 0) {
      const auto k = static_cast<std::size_t>(options.barcode_line - 1);
      if (k < label.recipient.size()) {
        data = label.recipient[k];
        // The barcode's data is printed under it.
        label.recipient.erase(label.recipient.begin() + static_cast<std::ptrdiff_t>(k));
      }
    } else if (!options.barcode_column.empty()) {
      data = column_data.at(static_cast<std::size_t>(record));
    }
    if (options.wants_barcode()) {
      layouts::Encoded encoded = layouts::encode(options.symbology, data);
      if (!encoded.symbol) {
        // Counted by place in the run: with two labels done, the message says label 3. Those two
        // stay in the result beside the refusal.
        out.refused = "label " + std::to_string(out.labels.size() + 1) + ": " + encoded.refused;
        return out;
      }
      label.barcode = std::move(encoded.symbol);
    }
    out.labels.push_back(std::move(label));
  }
  return out;
}

TextRun return_run(const AddressRecord& header, int cells, int start, int sheets) {
  TextRun out;
  layouts::LabelText label;
  label.from = layouts::text_lines(header);
  // Only the first sheet loses the cells before start: 10 cells, start 3 and 2 sheets give 8 + 10
  // = 18 labels.
  const int count = cells - (start - 1) + (sheets - 1) * cells;
  out.labels.assign(static_cast<std::size_t>(std::max(count, 0)), label);
  if (label.from.empty()) {
    out.refused = "the FROM header is empty: set it with tagsmith header --set, or in tagsmt32";
  }
  return out;
}

// The run and the stock are kept by reference and must outlive this object.
TextSheets::TextSheets(const TextRun& run, layouts::Kind kind, const stock::Stock& stock, int start,
                       const layouts::RunSizes& sizes)
    : run_(run), kind_(kind), stock_(stock), start_(start), sizes_(sizes) {
  const auto slots = stock::fill_cells(static_cast<int>(run.labels.size()), start, stock.cells());
  // The last slot's sheet counts from 0, hence the one added; an empty run still counts as one
  // sheet.
  sheets_ = slots.empty() ? 1 : slots.back().sheet + 1;
}

void TextSheets::draw(cairo_t* cr, int sheet) const {
  // The same arguments as in the constructor, so the slots agree with the sheet count; slot i
  // belongs to label i.
  const auto slots =
      stock::fill_cells(static_cast<int>(run_.labels.size()), start_, stock_.cells());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].sheet != sheet) continue;
    layouts::draw_label(cr, kind_, run_.labels[i], stock::cell_rect(stock_, slots[i].cell),
                        stock_.padding, sizes_);
  }
}

}  // namespace tagsmith::sheets
