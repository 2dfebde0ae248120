/*
 * Runs the menu program from start to finish: sets the colours, loads the header and then the
 * address book, tells what the loads noted, and offers the menu until it answers 'Y'.
 */
#include "console/conio.hpp"
#include "screens/menu.hpp"
#include "screens/save_messages.hpp"
#include "shell/shell.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

int run_menu_program(AddressBook& book, const LabelPrinter& printer,
                     const std::string& setup_program) {
  AddressRecord header{};
  // Anything but 'Y' will do here, so that the menu is shown at least once.
  int answer = 'n';

  const int color = read_colour_setting(setup_program);
  conio::textbackground(color == 'C' ? 1 : 0);
  conio::textcolor(15);
  conio::clrscr();
  const HeaderLoad header_load = load_header(&header);
  const AddressLoad address_load = book.load();
  tell_found_beside(kHeaderFile, header_load.notes);
  tell_found_beside(kAddressFile, address_load.notes);

  int status = 0;
  try {
    while (answer != 'Y') answer = menu_choice(book, &header, printer);
  } catch (const conio::InputEnded&) {
    // No more keys will come: end as a confirmed Quit would.
    status = 1;
  }
  conio::textbackground(0);
  conio::textcolor(15);
  conio::clrscr();
  return status;
}

}  // namespace tagsmith
