#pragma once
// A run of labels of a design: each label's values from an entry of
// add.dta or a CSV row, laid on the stock's cells as they come, one sheet
// held at a time.
#include <cairo.h>

#include <functional>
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

class DesignSheetStream {
 public:
  using Paint = std::function<void(cairo_t*)>;
  // Gets each full sheet (its number from 0) with what paints it.
  using DrawFull = std::function<void(const Paint& paint, int sheet)>;
  DesignSheetStream(DesignPainter& painter, const stock::Stock& stock, int start,
                    DrawFull draw_sheet);
  void add(DesignLabel label);
  // Draws the last sheet, if it holds any label.
  void finish();
  int sheets() const { return sheets_; }
  int labels() const { return labels_; }

 private:
  void flush();
  DesignPainter& painter_;
  const stock::Stock& stock_;
  int start_;
  DrawFull draw_;
  std::vector<DesignLabel> pending_;
  int sheets_ = 0;
  int labels_ = 0;
};

}  // namespace tagsmith::designs
