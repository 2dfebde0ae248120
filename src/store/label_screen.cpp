#include "console/conio.hpp"
#include "store/datafiles.hpp"
#include "store/entry_line.hpp"
#include "store/entry_screens.hpp"

namespace tagsmith {
namespace {

// An address file longer than the table is left as it is when nothing was
// added, so the records the table could not take are not lost.
void save_records(const form* employee, int last, int total) {
  if (last == total && address_file_was_cut()) return;
  writelbl(employee, last);
}

}  // namespace

int addlbl(form* employee, int total) {
  int cont = 'Y';
  conio::clrscr();
  int count2 = total + 1;
  int last_complete = total;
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
      last_complete = count2;
      conio::gotoxy(10, 21);
      conio::cputs("Enter another Label Y/N");
      cont = conio::toupper(conio::getche());
      ++count2;
    }
  } catch (const conio::InputEnded&) {
    // The records completed so far are kept; a half-typed one is dropped.
    save_records(employee, last_complete, total);
    throw;
  }
  --count2;
  save_records(employee, count2, total);
  return count2;
}

}  // namespace tagsmith
