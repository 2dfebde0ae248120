#include "console/conio.hpp"
#include "screens/entry_line.hpp"
#include "screens/entry_screens.hpp"
#include "screens/save_messages.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

int add_addresses(AddressBook& book) {
  AddressRecord* addresses = book.records();
  const int total = book.last();
  int cont = 'Y';
  conio::clrscr();
  int last_index = total + 1;
  int last_complete = total;
  bool completed_any = false;
  bool saved = false;
  try {
    while (last_index < kMaxRecords && cont == 'Y') {
      conio::clrscr();
      conio::gotoxy(10, 22);
      conio::cputs("Note Line Length Cannot Exceed 40 Charaters\n");
      conio::gotoxy(10, 23);
      conio::cprintf("Number of Labels in File %d", last_index);
      AddressRecord entered{};
      bool given_up = false;
      for (int k = 1; k <= 5 && !given_up; ++k) {
        conio::gotoxy(10, 4 + k);
        conio::cprintf("Enter Line %d  ", k);
        given_up = !read_entry_line(field(entered, k));
      }
      // Esc drops the record being typed and ends as "no" would.
      if (given_up) break;
      addresses[last_index] = entered;
      // Saved as soon as it is complete: a kill or a crash loses at most
      // the record being typed. Another program's records may come first.
      const AddressSave result = book.save(last_index);
      last_index = result.last_index;
      last_complete = last_index;
      completed_any = true;
      saved = result.saved;
      tell_address_save(result);
      conio::gotoxy(10, 21);
      conio::cputs("Enter another Label Y/N");
      cont = conio::upper_key(conio::getche());
      ++last_index;
    }
  } catch (const conio::InputEnded&) {
    // A last try for the completed records; a half-typed one is dropped.
    if (!completed_any || !saved) book.save(last_complete);
    throw;
  }
  --last_index;
  if (!completed_any) {
    // Nothing added: the file is still rewritten, as each end of this screen
    // does, and may meanwhile hold records of another program.
    const AddressSave result = book.save(last_index);
    last_index = result.last_index;
    tell_address_save(result);
  }
  book.set_last(last_index);
  return last_index;
}

}  // namespace tagsmith
