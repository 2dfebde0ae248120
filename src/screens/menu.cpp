/*
 * Shows the main menu, turns one key into a command letter and runs that command once. Each call
 * to menu_choice handles a single choice and returns 'N' from everything but Quit, so the caller
 * has to loop. Both commands that work on the address list reload the book from disk before they
 * start.
 */
#include "screens/menu.hpp"

#include "console/conio.hpp"
#include "screens/browser.hpp"
#include "screens/entry_screens.hpp"
#include "screens/save_messages.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {
namespace {

struct Text {
  int column;
  int row;
  const char* text;
};

constexpr Text kMenu[] = {
    {28, 3, "Tagsmith"},
    {27, 4, "With small data storage."},
    {21, 6, "Select one of the following options:"},
    {21, 8, "1. (C)hange From Header Information"},
    {21, 10, "2. (S)elect to Information and Print Label"},
    {21, 12, "3. (A)dd new label to List"},
    {21, 14, "4. (F)uture Use"},
    {21, 16, "5. (Q)uit"},
    {21, 18, "Enter your choice:"},
};

// Hands back whatever key was pressed, upper-cased, not just Y or N; the caller must take anything
// but 'Y' as a no.
int quit_question() {
  conio::clrscr();
  conio::gotoxy(34, 10);
  conio::cputs("\"QUIT\"");
  conio::gotoxy(29, 11);
  conio::cputs("Are you sure Y/N:");
  return conio::upper_key(conio::getche());
}

void invalid_choice() {
  conio::clrscr();
  conio::gotoxy(25, 5);
  conio::cputs("Invalid selection Try again.");
  conio::getche();
}

// Another program on the same folder may have saved meanwhile: the list
// and the entry screen start from the file, so both number alike.
bool reload(AddressBook& book) {
  const AddressReload result = book.reload();
  tell_address_reload(result);
  return result.changed;
}

}  // namespace

int menu() {
  conio::clrscr();
  for (const Text& t : kMenu) {
    conio::gotoxy(t.column, t.row);
    conio::cputs(t.text);
  }
  int key = conio::getche();
  // Digits become the letter of their line and then share the upper-casing below: '2' turns into
  // 's' and comes back as 'S', just as a typed s does.
  switch (key) {
    case '1': key = 'c'; break;
    case '2': key = 's'; break;
    case '3': key = 'a'; break;
    case '4': key = 'f'; break;
    case '5': key = 'q'; break;
    default: break;
  }
  return conio::upper_key(key);
}

int menu_choice(AddressBook& book, AddressRecord* header, const LabelPrinter& printer) {
  switch (menu()) {
    case 'C': change_header(book, header); break;
    case 'S':
      reload(book);
      // The label is printed from the record as the file holds it then.
      browse_and_print(printer, book.records(), book.last(), header, [&book](int& now) {
        // The browser keeps the pointer from book.records() and passes its own count here, so a
        // reload must refill that same table and the count has to follow it.
        const bool changed = reload(book);
        now = book.last();
        return changed;
      });
      break;
    case 'A':
      reload(book);
      add_addresses(book);
      break;
    case 'F': break;
    case 'Q': return quit_question();
    default: invalid_choice(); break;
  }
  return 'N';
}

}  // namespace tagsmith
