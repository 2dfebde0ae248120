/*
 * Builds the text, and where asked the barcode, of each label before anything is drawn. CSV rows
 * and address entries both pass through the first make_label, which either fills a label or gives
 * a reason in `refused`. The run functions gather these labels, and their caller must look at
 * `refused` before using them.
 */
#include "sheets/text_labels.hpp"

#include <algorithm>
#include <utility>

#include "layouts/label_text.hpp"

namespace tagsmith::sheets {

std::string TextOptions::barcode_source() const {
  if (!barcode.empty()) return "--barcode '" + barcode + "'";
  return "--barcode-line " + std::to_string(barcode_line);
}

MadeLabel make_label(const TextOptions& options, layouts::AddressText recipient,
                     const std::vector<std::string>& from, const std::optional<std::string>& data,
                     const std::string& where) {
  MadeLabel out;
  layouts::LabelText label;
  label.recipient = std::move(recipient.lines);
  label.lines = std::move(recipient.numbers);
  label.where = where;
  label.from = from;
  if (!options.wants_barcode()) {
    out.label = std::move(label);
    return out;
  }
  std::string value;
  if (data) {
    value = *data;
  } else if (options.barcode_line > 0) {
    const auto k = static_cast<std::size_t>(options.barcode_line - 1);
    if (k < label.recipient.size()) {
      value = label.recipient[k];
      // The barcode's data is printed under it.
      label.recipient.erase(label.recipient.begin() + static_cast<std::ptrdiff_t>(k));
      // The numbers run parallel to the address lines but can be fewer, so the same index goes
      // from both to keep the rest matched.
      if (k < label.lines.size()) {
        label.lines.erase(label.lines.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  // A value of spaces alone counts as empty too.
  if (value.find_first_not_of(' ') == std::string::npos) {
    out.refused = where + ": the barcode is empty (" + options.barcode_source() + ")";
    return out;
  }
  layouts::Encoded encoded = layouts::encode(options.symbology, value);
  if (!encoded.symbol) {
    out.refused = where + ": " + encoded.refused;
    return out;
  }
  label.barcode = std::move(encoded.symbol);
  out.label = std::move(label);
  return out;
}

MadeLabel make_label(const TextOptions& options, const CsvLabel& row,
                     const std::vector<std::string>& from, const std::optional<std::string>& data) {
  MadeLabel made = make_label(options, layouts::address_text(row.text, &row.origins), from, data,
                              "row " + std::to_string(row.row));
  made.label.templated = row.templated;
  return made;
}

TextRun text_run(const LabelRun& run, const TextOptions& options) {
  TextRun out;
  const std::vector<std::string> from = layouts::text_lines(run.header);
  for (const int record : run.order) {
    // Records are indexed from 0 but named from 1, so record 4 is "entry 5". An index outside the
    // records makes at() throw.
    MadeLabel made =
        make_label(options, layouts::address_text(run.records.at(static_cast<std::size_t>(record))),
                   from, std::nullopt, "entry " + std::to_string(record + 1));
    // The first refusal ends the run, and the labels made before it stay in out.
    if (!made.refused.empty()) {
      out.refused = std::move(made.refused);
      return out;
    }
    out.labels.push_back(std::move(made.label));
  }
  return out;
}

TextRun return_run(const AddressRecord& header, int cells, int start, int sheets) {
  TextRun out;
  layouts::LabelText label;
  label.from = layouts::text_lines(header);
  label.where = "the FROM header";
  // With 10 cells, start 4 and 2 sheets this is 10 - 3 + 10 = 17 labels. A negative count becomes
  // none.
  const int count = cells - (start - 1) + (sheets - 1) * cells;
  out.labels.assign(static_cast<std::size_t>(std::max(count, 0)), label);
  if (label.from.empty()) {
    out.refused = "the FROM header is empty: set it with tagsmith header --set, or in tagsmt32";
  }
  return out;
}

}  // namespace tagsmith::sheets
