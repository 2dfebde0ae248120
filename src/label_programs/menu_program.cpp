/*
 * Runs a label program's session on an already installed console: it sets the colours, loads the
 * header and the addresses, reports anything notable about those files, and repeats the menu until
 * Quit is confirmed or input ends. The header lives here and is lent to the menu, while the
 * address book belongs to the caller, which asks it for unsaved work afterwards.
 */
#include <string>
#include <utility>

#include "console/conio.hpp"
#include "label_programs/shell.hpp"
#include "screens/menu.hpp"
#include "screens/message.hpp"
#include "screens/save_messages.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

int run_menu_program(AddressBook& book, const LabelPrinter& printer,
                     const std::string& setup_program) {
  AddressRecord header{};
  int answer = 'n';

  // Read before anything is drawn, since a missing config file leaves this function through
  // ProgramExit.
  const int color = read_colour_setting(setup_program);
  // Only an upper-case 'C' gives the blue background; any other value gives black.
  conio::textbackground(color == 'C' ? 1 : 0);
  conio::textcolor(15);
  conio::clrscr();
  {
    // Said on the blank screen, and only when a wait for another
    // program's save really happens.
    const auto waiting = [](const std::string& file) {
      conio::gotoxy(1, 1);
      conio::cputs(("Waiting for another program to finish saving " + file + "...").c_str());
      conio::show();
    };
    LockWait header_wait(LockWait::Scope::each_lock, waiting);
    const HeaderLoad header_load = load_header(&header, header_wait);
    book.set_lock_wait(LockWait(LockWait::Scope::each_lock, waiting));
    const AddressLoad address_load = book.load();
    // The waiting notice belongs to the blank start screen, so later locks by the book go back to
    // the default wait.
    book.set_lock_wait(LockWait());
    show_found_beside(kHeaderFile, header_load.notes);
    show_found_beside(kAddressFile, address_load.notes);
    for (const auto& [file, unlocked] : {std::pair{kHeaderFile, header_load.unlocked},
                                         std::pair{kAddressFile, address_load.unlocked}}) {
      if (!unlocked.empty()) {
        conio::message_screen(std::string(file) + " was read without its lock.", unlocked);
      }
    }
  }

  int status = 0;
  // Input that ends earlier, during loading or its messages, is not caught here but in
  // run_program, which also makes the status 1.
  try {
    while (answer != 'Y') answer = menu_choice(book, &header, printer);
  } catch (const conio::InputEnded&) {
    // No more keys will come: end as a confirmed Quit would.
    status = 1;
  }
  // The colours are reset before the clear, so the last screen is black whatever the setting was.
  conio::textbackground(0);
  conio::textcolor(15);
  conio::clrscr();
  return status;
}

}  // namespace tagsmith
