#pragma once
// A run of labels of a design: each label's values from an entry of
// add.dta or a CSV row (sheets::SheetStream lays them on the stock's
// cells, DesignPainter draws each).
#include <vector>

#include "csv/address_rows.hpp"
#include "designs/design_painter.hpp"
#include "sheets/csv_batch.hpp"
#include "store/address_record.hpp"

namespace tagsmith::designs {

// The CSV settings that read the design's templates beside the lines; a
// design without an address object needs no line columns.
void read_fields(const Design& design, book::CsvSettings& settings);

// A CSV row's label.
DesignLabel label_of(const sheets::CsvLabel& row, const std::vector<std::string>& from);

// Entries of add.dta: their templates name line1 to line5.
class EntryFields {
 public:
  // Why a template names another column, by file, line and key.
  Result<> bind(const Design& design);
  DesignLabel label_of(const AddressRecord& record, int entry,
                       const std::vector<std::string>& from) const;

 private:
  book::FieldTemplates templates_;
};

}  // namespace tagsmith::designs
