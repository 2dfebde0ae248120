#include "tagsmith/book/book_files.hpp"

#include <exception>
#include <vector>

#include "store/datafiles.hpp"
#include "store/line_reader.hpp"

namespace tagsmith::book {
namespace {

// loademp gives total 0 for one record and for none; only the file tells.
bool address_file_has_lines() {
  LineReader reader(kAddressFile, LineReader::Mode::text);
  char piece[kFieldSize];
  return reader.read_piece(piece, kFieldSize - 1).consumed > 0;
}

}  // namespace

AddressFile load_addresses() {
  std::vector<form> employee(kSlots);
  const int total = loademp(employee.data());
  AddressFile file;
  file.cut = address_file_was_cut();
  if (address_file_has_lines()) {
    file.entries.assign(employee.begin(), employee.begin() + total + 1);
  }
  return file;
}

form load_header() {
  form header;
  loadhead(&header);
  return header;
}

std::optional<std::string> save_addresses(const Entries& entries) {
  std::vector<form> employee(kSlots);
  for (auto& record : employee) clear_form(record);
  std::copy(entries.begin(), entries.end(), employee.begin());
  try {
    if (writelbl(employee.data(), static_cast<int>(entries.size()) - 1)) return std::nullopt;
  } catch (const std::exception&) {
    // The store tells failures on a screen, which a command line has not got.
  }
  return std::string(kAddressFile) + " could not be saved";
}

std::optional<std::string> save_header(const form& header) {
  try {
    if (writehead(&header)) return std::nullopt;
  } catch (const std::exception&) {
  }
  return std::string(kHeaderFile) + " could not be saved";
}

}  // namespace tagsmith::book
