#pragma once
// Records written and read as five strings, for tests of the store.
#include <array>
#include <string>

#include "store/address_record.hpp"

namespace testing_support {

// The five stored lines of a record, each with its newline.
using Record = std::array<std::string, 5>;
// A form holding these lines (each must fit its field).
tagsmith::AddressRecord make_form(const Record& lines);
Record lines_of(const tagsmith::AddressRecord& record);

}  // namespace testing_support
