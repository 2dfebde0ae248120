/*
 * Runs a session from start-up to the final clear: the colours are set, both files loaded, and the
 * menu repeated until it returns 'Y' or input ends.
 */
#include "console/conio.hpp"
#include "screens/menu.hpp"
#include "shell/shell.hpp"
#include "store/datafiles.hpp"

namespace tagsmith {

int main() {
  form header{};
  form employee[kSlots]{};
  std::int16_t total = 0;
  int con = 'n';

  const int color = ldcfg();
  // Any value other than 'C' selects background 0.
  conio::textbackground(color == 'C' ? 1 : 0);
  conio::textcolor(15);
  conio::clrscr();
  loadhead(&header);
  total = static_cast<std::int16_t>(loademp(employee));

  int status = 0;
  try {
    while (con != 'Y') con = sele(employee, &header, &total);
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
