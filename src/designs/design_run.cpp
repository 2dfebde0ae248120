#include "designs/design_run.hpp"

#include <utility>

namespace tagsmith::designs {

void read_fields(const Design& design, book::CsvSettings& settings) {
  settings.fields = design.templates();
  settings.field_places = design.template_places();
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

DesignSheetStream::DesignSheetStream(DesignPainter& painter, const stock::Stock& stock, int start,
                                     DrawFull draw_sheet)
    : painter_(painter), stock_(stock), start_(start), draw_(std::move(draw_sheet)) {}

void DesignSheetStream::add(DesignLabel label) {
  pending_.push_back(std::move(label));
  ++labels_;
  const int free_cells = stock_.cells() - (sheets_ == 0 ? start_ - 1 : 0);
  if (static_cast<int>(pending_.size()) >= free_cells) flush();
}

void DesignSheetStream::finish() {
  if (!pending_.empty()) flush();
}

void DesignSheetStream::flush() {
  const int first = sheets_ == 0 ? start_ - 1 : 0;
  draw_(
      [this, first](cairo_t* cr) {
        for (std::size_t i = 0; i < pending_.size(); ++i) {
          painter_.draw(cr, pending_[i], stock::cell_rect(stock_, first + static_cast<int>(i)));
        }
      },
      sheets_);
  ++sheets_;
  pending_.clear();
}

}  // namespace tagsmith::designs
