#pragma once
#include <functional>

#include "screens/label_printer.hpp"
#include "store/address_record.hpp"

namespace tagsmith {

// Looks at add.dta before a label is printed: when another program changed
// it since the list was drawn, the table (the one the list shows) and
// `total` become the file's, and it returns true.
using Reread = std::function<bool(int& total)>;

// The address list: pages of first lines; a typed number prints that label
// when the file still holds that entry with all five of its lines as they
// were when the list was drawn. Otherwise (another address has the number,
// a line of it was changed, or there is none) nothing is printed: the
// clerk is told and the list is drawn again from the file. The label goes to `printer`, in its
// glyphs.
void browse_and_print(const LabelPrinter& printer, const AddressRecord* addresses, int total,
                      const AddressRecord* header);
void browse_and_print(const LabelPrinter& printer, const AddressRecord* addresses, int total,
                      const AddressRecord* header, const Reread& reread);

}  // namespace tagsmith
