// Any bytes as add.dta and header.dta: the loaders keep every field NUL
// terminated and total in range, and what they load survives a save and a
// second load unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "check.hpp"
#include "store/datafiles.hpp"
#include "store/file_ops.hpp"
#include "support/memory_keys.hpp"
#include "support/scoped_file_ops.hpp"
#include "support/temp_dir.hpp"

namespace {

using tagsmith::AddressRecord;

void write_bytes(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void check_fields(const AddressRecord& record) {
  for (int k = 1; k <= 5; ++k) {
    FUZZ_CHECK(std::memchr(tagsmith::field(record, k), '\0', tagsmith::kFieldSize) != nullptr);
  }
}

bool same(const AddressRecord& a, const AddressRecord& b) {
  for (int k = 1; k <= 5; ++k) {
    if (std::strcmp(tagsmith::field(a, k), tagsmith::field(b, k)) != 0) return false;
  }
  return true;
}

// The saves go through the real calls, but flushing to disk would only
// slow the search: durability is not what is tried here.
int no_fsync(int) { return 0; }

tagsmith::FileOps without_fsync() {
  tagsmith::FileOps ops = tagsmith::system_file_ops();
  ops.fsync = no_fsync;
  return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::ScopedTempDir workspace;  // gone again at exit
  static testing_support::ScopedConsole console;    // a failed save would show a message
  static const tagsmith::FileOps ops = without_fsync();
  static testing_support::ScopedFileOps scoped_ops(ops);

  // The first byte splits the input between the two files.
  const std::size_t split = size == 0 ? 0 : std::min<std::size_t>(data[0], size - 1);
  const std::uint8_t* rest = size == 0 ? data : data + 1;
  const std::size_t rest_size = size == 0 ? 0 : size - 1;
  write_bytes(tagsmith::kHeaderFile, rest, split);
  write_bytes(tagsmith::kAddressFile, rest + split, rest_size - split);

  AddressRecord header{};
  tagsmith::AddressBook book;
  const AddressRecord* addresses = book.records();
  tagsmith::loadhead(&header);
  const int total = book.load().last_index;
  FUZZ_CHECK(total >= 0 && total <= tagsmith::kMaxRecords - 1);
  check_fields(header);
  for (int slot = 0; slot < tagsmith::kTableSlots; ++slot) check_fields(addresses[slot]);

  FUZZ_CHECK(book.save(total).saved);
  FUZZ_CHECK(tagsmith::writehead(&header).saved);
  AddressRecord header_again{};
  static AddressRecord employee_again[tagsmith::kTableSlots];
  tagsmith::loadhead(&header_again);
  FUZZ_CHECK(tagsmith::load_addresses(employee_again).last_index == total);
  FUZZ_CHECK(same(header, header_again));
  for (int slot = 0; slot <= total; ++slot) FUZZ_CHECK(same(addresses[slot], employee_again[slot]));
  return 0;
}
