#include "console/conio.hpp"
#include "screens/entry_line.hpp"
#include "screens/entry_screens.hpp"
#include "screens/save_messages.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

void change_header(AddressBook& book, AddressRecord* header) {
  conio::clrscr();
  conio::gotoxy(10, 22);
  conio::cputs("Note Line Length Cannot Exceed 40 Charaters");
  // The header changes only once all five lines are in: input that ends
  // half-way leaves the old header, in memory and on disk.
  AddressRecord entered{};
  for (int k = 1; k <= 5; ++k) {
    conio::gotoxy(10, 4 + k);
    conio::cprintf("Enter Line %d   ", k);
    if (!read_entry_line(field(entered, k))) return;  // Esc: nothing changes
  }
  *header = entered;
  tell_header_save(book.save_header(*header));
}

}  // namespace tagsmith
