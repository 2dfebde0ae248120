#include "support/screen_text.hpp"

namespace testing_support {

std::string text_at(const conio::Screen& screen, int column, int row, int length) {
  return screen.row_text(row).substr(static_cast<std::size_t>(column - 1),
                                     static_cast<std::size_t>(length));
}

std::string trimmed_row(const conio::Screen& screen, int row) {
  std::string text = screen.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace testing_support
