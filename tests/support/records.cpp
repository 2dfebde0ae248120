/*
 * Copies five strings into the fields of an address record and back, counting fields from 1 and
 * array places from 0.
 */
#include "support/records.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace testing_support {

tagsmith::AddressRecord make_form(const Record& lines) {
  tagsmith::AddressRecord record{};
  for (int k = 1; k <= 5; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k - 1)];
    EXPECT_LT(line.size(), static_cast<std::size_t>(tagsmith::kFieldSize));
    // The extra byte copies the terminating NUL, so the field reads back as a C string.
    std::memcpy(tagsmith::field(record, k), line.c_str(), line.size() + 1);
  }
  return record;
}

Record lines_of(const tagsmith::AddressRecord& record) {
  Record lines;
  for (int k = 1; k <= 5; ++k) lines[static_cast<std::size_t>(k - 1)] = tagsmith::field(record, k);
  return lines;
}

}  // namespace testing_support
