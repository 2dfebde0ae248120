#include "console/conio.hpp"
#include "screens/entry_line.hpp"
#include "screens/entry_screens.hpp"
#include "screens/save_messages.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

int addlbl(form* employee, int total) {
  int cont = 'Y';
  conio::clrscr();
  int count2 = total + 1;
  int last_complete = total;
  bool completed_any = false;
  bool saved = false;
  try {
    while (count2 < kMaxRecords && cont == 'Y') {
      conio::clrscr();
      conio::gotoxy(10, 22);
      conio::cputs("Note Line Length Cannot Exceed 40 Charaters\n");
      conio::gotoxy(10, 23);
      conio::cprintf("Number of Labels in File %d", count2);
      form entered{};
      bool given_up = false;
      for (int k = 1; k <= 5 && !given_up; ++k) {
        conio::gotoxy(10, 4 + k);
        conio::cprintf("Enter Line %d  ", k);
        given_up = !read_entry_line(field(entered, k));
      }
      // Esc drops the record being typed and ends as "no" would.
      if (given_up) break;
      employee[count2] = entered;
      // Saved as soon as it is complete: a kill or a crash loses at most
      // the record being typed. Another program's records may come first.
      const AddressSave result = writelbl(employee, count2);
      count2 = result.total;
      last_complete = count2;
      completed_any = true;
      saved = result.saved;
      tell_address_save(result);
      conio::gotoxy(10, 21);
      conio::cputs("Enter another Label Y/N");
      cont = conio::toupper(conio::getche());
      ++count2;
    }
  } catch (const conio::InputEnded&) {
    // A last try for the completed records; a half-typed one is dropped.
    if (!completed_any || !saved) writelbl(employee, last_complete);
    throw;
  }
  --count2;
  if (!completed_any) {
    // Nothing added: the file is still rewritten, as each end of this screen
    // does, and may meanwhile hold records of another program.
    const AddressSave result = writelbl(employee, count2);
    count2 = result.total;
    tell_address_save(result);
  }
  return count2;
}

}  // namespace tagsmith
