/*
 * Reaches the five lines of a record by number, so that loops can run over them, and resets a
 * record to empty lines.
 */
#include "store/address_record.hpp"

namespace tagsmith {

char* field(AddressRecord& record, int k) {
  switch (k) {
    case 1: return record.line1;
    case 2: return record.line2;
    case 3: return record.line3;
    case 4: return record.line4;
    // Takes 5 and also any k out of range.
    default: return record.line5;
  }
}

const char* field(const AddressRecord& record, int k) {
  return field(const_cast<AddressRecord&>(record), k);
}

void clear_record(AddressRecord& record) {
  for (int k = 1; k <= 5; ++k) {
    char* line = field(record, k);
    line[0] = '\n';
    line[1] = '\0';
  }
}

}  // namespace tagsmith
