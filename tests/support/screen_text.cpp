/*
 * Reads text out of a screen and checks whole screens against what a test expects. Screen
 * positions count from 1 while strings and arrays count from 0, so the helpers subtract one on the
 * way in. The checks report through GoogleTest's non-fatal failures, so a test goes on and can
 * show several differences at once.
 */
#include "support/screen_text.hpp"

#include <gtest/gtest.h>

#include <array>

namespace testing_support {

// A length that runs past the end of the row gives a shorter text; a column more than one past the
// end makes substr throw.
std::string text_at(const conio::Screen& screen, int column, int row, int length) {
  return screen.row_text(row).substr(static_cast<std::size_t>(column - 1),
                                     static_cast<std::size_t>(length));
}

std::string trimmed_row(const conio::Screen& screen, int row) {
  std::string text = screen.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

const std::vector<PlacedText>& menu_texts() {
  static const std::vector<PlacedText> texts = {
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
  return texts;
}

void expect_screen(const conio::Screen& screen, const std::vector<PlacedText>& texts) {
  std::array<std::string, conio::kRows> rows;
  // The expected screen starts as blanks and the texts are laid over it, so stray characters
  // anywhere else fail the row comparison too.
  rows.fill(std::string(conio::kColumns, ' '));
  for (const PlacedText& t : texts) {
    rows[static_cast<std::size_t>(t.row - 1)].replace(static_cast<std::size_t>(t.column - 1),
                                                      t.text.size(), t.text);
  }
  for (int r = 1; r <= conio::kRows; ++r) {
    EXPECT_EQ(screen.row_text(r), rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }
}

void expect_all_attributes(const conio::Screen& screen, std::uint8_t attr) {
  int wrong = 0;
  for (int r = 1; r <= conio::kRows; ++r) {
    for (int c = 1; c <= conio::kColumns; ++c) {
      // wrong++ runs just for a differing cell, so the count goes on after five reports: seven bad
      // cells give five messages and a final count of 7.
      if (screen.cell(c, r).attr != attr && wrong++ < 5) {
        ADD_FAILURE() << "cell " << c << "," << r << " attribute " << int{screen.cell(c, r).attr}
                      << ", expected " << int{attr};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

void expect_cursor(const conio::Screen& screen, int column, int row) {
  EXPECT_EQ(screen.column(), column);
  EXPECT_EQ(screen.row(), row);
}

}  // namespace testing_support
