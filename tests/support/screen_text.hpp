#pragma once
#include <string>

#include "console/screen.hpp"

namespace testing_support {

// `length` bytes of the screen from a 1-based column and row.
std::string text_at(const conio::Screen& screen, int column, int row, int length);

// The row's text with trailing blanks removed.
std::string trimmed_row(const conio::Screen& screen, int row);

}  // namespace testing_support
