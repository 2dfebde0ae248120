#pragma once
#include <cstdint>

namespace tagsmith {

// A field holds 40 characters and its NUL: a typed line of 39 characters
// with its newline, or a 40-character piece read from a file.
constexpr int kFieldSize = 41;
constexpr int kTableSlots = 50;  // slots of the address table
constexpr int kMaxRecords = 40;  // records in use at most

// One address block: five stored lines, each text and its newline.
struct AddressRecord {
  char line1[kFieldSize];
  char line2[kFieldSize];
  char line3[kFieldSize];
  char line4[kFieldSize];
  char line5[kFieldSize];
};

// Field k (1 to 5) of a record.
char* field(AddressRecord& record, int k);
const char* field(const AddressRecord& record, int k);

// Every field the empty line: the newline alone.
void clear_record(AddressRecord& record);

}  // namespace tagsmith
