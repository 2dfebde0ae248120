#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.hpp"

namespace testing_support {

// `length` bytes of the screen from a 1-based column and row.
std::string text_at(const conio::Screen& screen, int column, int row, int length);

// The row's text with trailing blanks removed.
std::string trimmed_row(const conio::Screen& screen, int row);

// A text where it stands on screen (1-based column and row).
struct PlacedText {
  int column;
  int row;
  std::string text;
};

// The main menu's nine texts, as the menu must show them.
const std::vector<PlacedText>& menu_texts();

// The whole screen holds exactly these texts, and blanks elsewhere.
void expect_screen(const conio::Screen& screen, const std::vector<PlacedText>& texts);
// Every cell in the attribute `attr` (the first few that are not reported).
void expect_all_attributes(const conio::Screen& screen, std::uint8_t attr);
void expect_cursor(const conio::Screen& screen, int column, int row);

}  // namespace testing_support
