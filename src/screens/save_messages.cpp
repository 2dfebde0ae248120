/*
 * Turns the result of a save or a reload into message screens, and shows nothing when there is
 * nothing to tell. Each screen waits for a key, so one result can bring up several in a row, with
 * the notes on files found beside the data file first.
 */
#include "screens/save_messages.hpp"

#include <string>
#include <vector>

#include "screens/message.hpp"

namespace tagsmith {
namespace {

void not_saved(const char* file, const std::string& reason) {
  conio::message_screen(
      std::string(file) + " was not saved; what you entered is kept until you quit.", reason);
}

void did_not_fit(const std::vector<std::string>& names) {
  std::string list;
  // Two names A and B give "A, B". message_screen shows at most three lines of 70 columns, so a
  // long list is cut there while the count in the headline still covers every name.
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  conio::message_screen(
      "The address file is full; not saved: " + std::to_string(names.size()) + " address(es).",
      list);
}

}  // namespace

void show_found_beside(const char* file, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    conio::message_screen(std::string(file) + " was kept as it is; a file beside it was not used.",
                          note);
  }
}

void tell_address_save(const AddressSave& result) {
  show_found_beside(kAddressFile, result.notes);
  if (result.backed_up) {
    conio::message_screen("add.dta held data the address table cannot take.",
                          "The old file was kept as add.dta.bak.");
  }
  // Names that did not fit take precedence: the reason for a failed save is shown only when this
  // list is empty.
  if (!result.left_out.empty()) {
    did_not_fit(result.left_out);
  } else if (!result.saved) {
    not_saved(kAddressFile, result.reason);
  }
}

void tell_address_reload(const AddressReload& result) {
  // Said, as at start-up: another program may be halfway through a save.
  if (!result.unlocked.empty()) {
    conio::message_screen(std::string(kAddressFile) + " was read without its lock.",
                          result.unlocked);
  }
  if (!result.left_out.empty()) did_not_fit(result.left_out);
}

void tell_header_save(const HeaderSave& result) {
  show_found_beside(kHeaderFile, result.notes);
  if (!result.saved) not_saved(kHeaderFile, result.reason);
}

}  // namespace tagsmith
