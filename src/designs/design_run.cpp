/*
 * Turns one source record, a CSV row or a stored entry, into the DesignLabel that a painter checks
 * and draws. For CSV, read_fields has to fill the settings before the rows are read, and label_of
 * then copies the finished fields across. For entries, EntryFields is bound once to the design and
 * then fills the templates itself from each record's lines.
 */
#include "designs/design_run.hpp"

#include <utility>

namespace tagsmith::designs {

void read_fields(const Design& design, book::CsvSettings& settings) {
  settings.fields = design.templates();
  settings.field_places = design.template_places();
  // A column mapping in the settings keeps the line columns in use even when the design has no
  // address object.
  settings.fields_only = !design.has(ObjectType::address) && !settings.mapped();
}

DesignLabel label_of(const sheets::CsvLabel& row, const std::vector<std::string>& from) {
  DesignLabel label;
  label.fields = row.fields;
  label.address = layouts::address_text(row.text, &row.origins);
  label.from = from;
  label.where = "row " + std::to_string(row.row);
  label.templated = row.templated;
  return label;
}

Result<> EntryFields::bind(const Design& design) {
  const std::vector<std::string> header = {"line1", "line2", "line3", "line4", "line5"};
  if (auto bound = templates_.bind(design.templates(), design.template_places(), header); !bound) {
    return failure(bound.error().message + " (entries of add.dta have line1 to line5)");
  }
  return {};
}

DesignLabel EntryFields::label_of(const AddressRecord& record, int entry,
                                  const std::vector<std::string>& from) const {
  DesignLabel label;
  label.address = layouts::address_text(record);
  // Each line in its place, empty ones too, as the templates name them.
  book::CsvRow cells(5);
  for (std::size_t k = 0; k < label.address.lines.size(); ++k) {
    cells[static_cast<std::size_t>(label.address.numbers[k] - 1)] = label.address.lines[k];
  }
  templates_.fill(cells, label.fields);
  label.from = from;
  label.where = "entry " + std::to_string(entry);
  return label;
}

}  // namespace tagsmith::designs
