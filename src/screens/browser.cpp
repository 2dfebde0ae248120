#include "screens/browser.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/conio.hpp"
#include "label/label.hpp"
#include "print/printer.hpp"
#include "screens/message.hpp"

namespace tagsmith {
namespace {

constexpr std::size_t kAnswerSize = 81;

// The first slot a page lists; the end page's lies past total.
int first_slot(int screen) { return screen == 1 ? 0 : 20 * screen - 19; }
int last_slot(int screen, int total) { return std::min(screen == 1 ? 20 : 20 * screen, total); }

void show_page(const AddressRecord* addresses, int total, int screen) {
  conio::clrscr();
  for (int count = first_slot(screen); count <= last_slot(screen, total); ++count) {
    // The stored line is data: its bytes show as glyphs, and only the
    // newline that ends it moves on to the next row.
    std::string line = addresses[count].line1;
    const bool ends_row = !line.empty() && line.back() == '\n';
    if (ends_row) line.pop_back();
    conio::cprintf("                %d        ", count + 1);
    conio::cputs_glyphs(line.c_str());
    conio::cputs(ends_row ? "\n\r" : "\r");
  }
  conio::gotoxy(10, 23);
  conio::cputs("Type P for previous page, M for More, Q to quit, or Number of Address.");
}

// The number the leading digits spell; large numbers stop growing past any
// valid entry, so no count of digits can overflow.
int leading_number(const char* temp) {
  int value = 0;
  for (; *temp >= '0' && *temp <= '9'; ++temp) {
    value = std::min(value * 10 + (*temp - '0'), 1000);
  }
  return value;
}

bool same_lines(const AddressRecord& a, const AddressRecord& b) {
  for (int k = 1; k <= 5; ++k) {
    if (std::strcmp(field(a, k), field(b, k)) != 0) return false;
  }
  return true;
}

// The chosen entry still the address the list was drawn from, all five of
// its lines, as the file holds it now; otherwise the clerk is told, and
// the list is drawn again from the file.
bool still_listed(const AddressRecord* addresses, int& total, int chosen, const Reread& reread) {
  const AddressRecord listed = addresses[chosen - 1];
  if (!reread(total)) return true;
  const bool there = chosen <= total + 1;
  if (there && same_lines(listed, addresses[chosen - 1])) return true;
  const std::string number = std::to_string(chosen);
  const bool same_first = there && std::strcmp(listed.line1, addresses[chosen - 1].line1) == 0;
  conio::message_screen(
      !there       ? "There is no address " + number + " any more; nothing was printed."
      : same_first ? "Address " + number + " was changed since it was listed; nothing was printed."
                   : "Address " + number + " is not the one listed any more; nothing was printed.",
      "Another program changed add.dta; the list shows it as it is now.");
  return false;
}

void invalid_selection() {
  conio::clrscr();
  conio::gotoxy(15, 15);
  conio::put_formatted("Invalid Selection.  Please Try Again\n");
  conio::put_formatted("\nPress any key to continue.");
  conio::getche();
}

}  // namespace

void browse_and_print(const LabelPrinter& printer, const AddressRecord* addresses, int total,
                      const AddressRecord* header) {
  browse_and_print(printer, addresses, total, header, [](int&) { return false; });
}

void browse_and_print(const LabelPrinter& printer, const AddressRecord* addresses, int total,
                      const AddressRecord* header, const Reread& reread) {
  int screen = 1;
  for (;;) {
    show_page(addresses, total, screen);
    conio::gotoxy(20, 24);
    char temp[kAnswerSize];
    conio::read_line(temp, sizeof temp);

    if (temp[0] >= '1' && temp[0] <= '9') {
      const int chosen = leading_number(temp);
      if (chosen >= 1 && chosen <= total + 1) {
        if (!still_listed(addresses, total, chosen, reread)) {
          screen = 1;
          continue;
        }
        printer.stream.put(label_of(printer.glyphs, addresses, *header, chosen - 1));
        // Shown before the wait: a printer or print service may take a while.
        conio::gotoxy(1, 25);
        conio::cputs("Sending the label to the printer...");
        conio::show();
        // A label still on its way is no fault to stop for.
        const Delivery delivered = printer.stream.deliver_label();
        if (!delivered && delivered.error().fate != LabelOutcome::on_its_way) {
          conio::message_screen(delivered.error().what, delivered.error().why);
        }
        return;
      }
      invalid_selection();
      screen = 1;
      continue;
    }
    switch (conio::upper_key(static_cast<unsigned char>(temp[0]))) {
      case 'M':
        if (first_slot(screen) <= total) ++screen;
        break;
      case 'P': screen = screen >= 2 ? screen - 1 : 1; break;
      case 'Q': return;
      default:
        invalid_selection();
        screen = 1;
        break;
    }
  }
}

}  // namespace tagsmith
