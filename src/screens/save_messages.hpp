#pragma once
#include <string>
#include <vector>

#include "store/datafiles.hpp"

namespace tagsmith {

// The message screens that tell what a save did: the old file kept as
// add.dta.bak, records that did not fit, a save that failed.
void tell_address_save(const AddressSave& result);
void tell_address_reload(const AddressReload& result);
void tell_header_save(const HeaderSave& result);

// What a load or save found beside the data file `file` and left alone.
void show_found_beside(const char* file, const std::vector<std::string>& notes);

}  // namespace tagsmith
