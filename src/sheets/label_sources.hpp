#pragma once
// The addresses of a run and the order their labels come in: entries of
// add.dta, or the rows of a CSV file (any number of them, add.dta left
// alone). The FROM header is header.dta's either way.
#include <cstddef>
#include <string>
#include <vector>

#include "label/glyphs.hpp"
#include "label/label_model.hpp"
#include "store/address_record.hpp"

namespace tagsmith::sheets {

struct LabelRun {
  std::vector<AddressRecord>
      records;  // in table order: earlier wide first lines widen later labels
  AddressRecord header{};
  std::vector<int> order;             // record index of each label, copies together
  std::vector<std::string> problems;  // nothing may be printed when there are any
  std::vector<std::string> warnings;
};

// Entries numbered as the address list numbers them.
LabelRun run_of_entries(const std::vector<int>& entries, int copies);

// Every row of the CSV text checked first, as an import checks it, all
// held (a file of any length is read as a CsvBatch).
LabelRun run_of_csv(const std::string& csv_text, int copies);

// header.dta's FROM block; a warning when there is none.
AddressRecord run_header(std::vector<std::string>& warnings);

// Label i, as the label programs print it: as wide as the widest first
// line of the records before its own in table order and its own make it.
Label run_label(const LabelRun& run, std::size_t i, const GlyphSet& glyphs);

// The printer bytes of label i.
std::string label_bytes(const LabelRun& run, std::size_t i, const GlyphSet& glyphs);

}  // namespace tagsmith::sheets
